// Actions and timers: results independent of the frame steps, stopping
// from inside call-backs, and nothing advancing once a node has left.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/action.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Steps a scene through known amounts of game time and compares node state and call-back counts
// with a timeline worked out by hand. Parameterised tests repeat one scenario with other frame
// lengths, ways of leaving the scene or timer intervals, so a result that depends on the step size
// fails in one of the cases. Several checks sit just before and after an event, such as 0.69 s and
// 0.71 s around a call-back due at 0.7 s. Other tests stop, remove or restart things from inside
// call-backs, partly within one very long step where many turns are due at once.
struct StepCase {
    const char* name;
    double frame;
};

class StepSizeTest : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

// A chain of every interval kind inside a Spawn, followed by a rotation;
// and a repeating move on a second node.
TEST_P(StepSizeTest, ChainEndsInTheSameStateAtTheSameMoment) {
    const double frame = GetParam().frame;
    Node* card = Node::create();
    Node* bobber = Node::create();
    scene()->addChild(card);
    scene()->addChild(bobber);
    int calls = 0, rounds = 0;
    // Both branches of the Spawn last 0.7 s (0.5 + 0.2 and 0.3 + 0.4), so the rotation runs from
    // 0.7 s to 1.0 s and the call-back is due at 0.7 s.
    card->runAction(Sequence::create({
        Spawn::create({
            Sequence::create({MoveTo::create(0.5f, {100, 0}), Delay::create(0.2f),
                              CallFunc::create([&](Node*) { ++calls; })}),
            Sequence::create({ScaleTo::create(0.3f, 2.0f), FadeTo::create(0.4f, 50)}),
        }),
        RotateBy::create(0.3f, 90),
    }));
    // A round takes 0.25 s and moves 10 to the right, so rounds end at 0.25, 0.5, 0.75 and 1.0 s.
    bobber->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.25f, {10, 0}), CallFunc::create([&](Node*) { ++rounds; })})));

    advance(0.69, frame);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(card->getPositionX(), 100);
    EXPECT_NEAR(card->getRotation(), 0, 1e-3);
    EXPECT_EQ(rounds, 2);

    advance(0.02, frame);  // 0.71 s
    EXPECT_EQ(calls, 1);

    // The rotation has run 0.29 of its 0.3 s, which is 87 degrees. The bobber has three full
    // rounds and 0.24 s of the fourth: 30 + 9.6 = 39.6.
    advance(0.28, frame);  // 0.99 s: the rotation is nearly done
    EXPECT_NEAR(card->getRotation(), 90 * 0.29 / 0.3, 0.01);
    EXPECT_EQ(card->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(rounds, 3);
    EXPECT_NEAR(bobber->getPositionX(), 30 + 10 * 0.24 / 0.25, 0.01);

    advance(0.01, frame);  // 1.0 s
    EXPECT_FLOAT_EQ(card->getRotation(), 90);
    EXPECT_FLOAT_EQ(card->getScale(), 2);
    EXPECT_EQ(card->getOpacity(), 50);
    EXPECT_EQ(card->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rounds, 4);
    EXPECT_NEAR(bobber->getPositionX(), 40, 1e-3);
}

// Links that start the next link from their call-back (actions and
// run-once timers) keep to the timeline instead of losing a frame each.
TEST_P(StepSizeTest, CallbackChainsKeepTheirTimeline) {
    // The 1/7 s and 10 s cases both become 0.1 s here, shorter than a link of 0.25 s.
    const double frame = std::min(GetParam().frame, 0.1);  // a link per step at most
    Node* runner = Node::create();
    scene()->addChild(runner);
    int links = 0, ticks = 0;
    // The function refers to itself by reference, so it has to stay in scope while the chain runs.
    // The eighth call starts no further link, which ends the movement at x = 8.
    std::function<void(Node*)> nextLink = [&](Node* n) {
        if (++links < 8) n->runAction(Sequence::create({MoveBy::create(0.25f, {1, 0}), CallFunc::create(nextLink)}));
    };
    runner->runAction(Sequence::create({MoveBy::create(0.25f, {1, 0}), CallFunc::create(nextLink)}));
    // The timer's own call-back schedules the same key again, so the old entry must not block or
    // delete the new one.
    std::function<void(float)> tick = [&](float) {
        if (++ticks < 8) runner->scheduleOnce(tick, 0.25f, "tick");
    };
    runner->scheduleOnce(tick, 0.25f, "tick");
    // Seven links end by 1.75 s and the eighth has run 0.24 s, giving x = 7.96. If each link began
    // at the next frame instead of at the moment the last one ended, the counts would fall behind.
    advance(1.99, frame);
    EXPECT_EQ(links, 7);
    EXPECT_EQ(ticks, 7);
    EXPECT_NEAR(runner->getPositionX(), 7 + 0.24 / 0.25, 0.01);
    advance(0.01, frame);
    EXPECT_EQ(links, 8);
    EXPECT_EQ(ticks, 8);
    EXPECT_NEAR(runner->getPositionX(), 8, 1e-3);
}

// The 10 s frame is longer than any advance in the chain test, so there each advance is one single
// step.
INSTANTIATE_TEST_SUITE_P(Frames, StepSizeTest,
                         ::testing::Values(StepCase{"sixtieth", 1.0 / 60.0}, StepCase{"seventh", 1.0 / 7.0},
                                           StepCase{"one_step", 10.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, StopAllActionsFromInsideACallbackStopsEverything) {
    Node* node = Node::create();
    scene()->addChild(node);
    // The stop comes from the first entry of the sequence. Neither the rest of that sequence nor
    // the separate MoveBy may move the node, not even for the remainder of the same step, hence
    // the exact comparison with (0, 0).
    node->runAction(Sequence::create({CallFunc::create([](Node* n) { n->stopAllActions(); }),
                                      MoveBy::create(1, {100, 0})}));
    node->runAction(MoveBy::create(1, {0, 100}));
    advance(2);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, StoppedRepeatDoesNotLoopOnWithinALargeStep) {
    Node* node = Node::create();
    scene()->addChild(node);
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create({Delay::create(0.1f), CallFunc::create([&](Node* n) {
                                                                if (++calls == 3) n->stopAllActions();
                                                            })})));
    // One step of 10 s has room for about 100 rounds of 0.1 s. The loop inside the step must
    // notice the stop after the third.
    advance(10, 10);
    EXPECT_EQ(calls, 3);
}

TEST_F(EngineTest, RemoveSelfStillRunsTheCallbackThatFollowsIt) {
    // The reference keeps the node alive after the scene drops it, so that its parent can still be
    // read below.
    RefPtr<Node> star = Node::create();
    scene()->addChild(star.get());
    int made = 0, moved = 0;
    star->runAction(MoveBy::create(5, {1, 0}));
    // The first call-back is due at 0.5 s, the same moment as the removal, and still runs. The
    // second lies 0.1 s later, when the node is already gone.
    star->runAction(Sequence::create({Delay::create(0.5f), RemoveSelf::create(),
                                      CallFunc::create([&](Node*) { ++made; }), Delay::create(0.1f),
                                      CallFunc::create([&](Node*) { ++moved; })}));
    advance(2);
    EXPECT_EQ(star->getParent(), nullptr) << "removed";
    EXPECT_EQ(made, 1) << "the call-back at the moment of removal runs";
    EXPECT_EQ(moved, 0) << "nothing after that moment";
    EXPECT_TRUE(scene()->getChildren().empty());
}

TEST_F(EngineTest, ZeroDurationRepeatRunsOncePerFrame) {
    Node* node = Node::create();
    scene()->addChild(node);
    int calls = 0;
    // An action without duration uses up no time, so repeating it until the step is spent would
    // never end. One round per step is the rule: five steps of 0.1 s give five calls.
    node->runAction(RepeatForever::create(CallFunc::create([&](Node*) { ++calls; })));
    advance(0.5, 0.1);
    EXPECT_EQ(calls, 5);
}

TEST_F(EngineTest, OrbitFlipProjectsAndLeavesThePositionAlone) {
    Node* card = Node::create();
    card->setPosition(30, 40);
    scene()->addChild(card);
    // The angle goes from 0 to 90 degrees in 1 s. Halfway it is 45 degrees, with a projection of
    // cos 45 = 0.707, and at the end cos 90 = 0.
    card->runAction(OrbitFlip::create(1, 0, 90));
    advance(0.5);
    EXPECT_NEAR(card->getFlipProjection(), std::cos(M_PI / 4), 1e-4);
    advance(0.5);
    EXPECT_NEAR(card->getFlipProjection(), 0, 1e-4);
    EXPECT_EQ(card->getPosition(), Vec2(30, 40));
}

TEST_F(EngineTest, ActionsOfANodeOutsideTheSceneWaitUntilItEnters) {
    Node* node = Node::create();
    // No parent holds the node yet, so the test keeps its own reference across the steps and gives
    // it back once the scene has taken the node.
    node->retain();
    node->runAction(MoveTo::create(1, {10, 0}));
    // Twice the action's length passes without using any of it up. After entering, the move still
    // needs its full second.
    advance(2);
    EXPECT_EQ(node->getPositionX(), 0);
    scene()->addChild(node);
    node->release();
    advance(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

// ---- leaving the scene ----

struct LeaveCase {
    const char* name;
    void (*leave)(Node* node);
};

class LeaveTest : public EngineTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, ActionsAndTimersNeverRunAfterwards) {
    RefPtr<Node> node = Node::create();
    scene()->addChild(node.get());
    int fired = 0;
    node->runAction(Sequence::create({Delay::create(1), CallFunc::create([&](Node*) { ++fired; })}));
    node->scheduleOnce([&](float) { ++fired; }, 1, "once");
    node->schedule([&](float) { ++fired; }, 0.4f, "every");
    // Stops short of the repeating timer's first turn at 0.4 s and of the two events at 1 s, so
    // nothing has fired when the node leaves.
    advance(0.3);
    GetParam().leave(node.get());
    advance(3);
    EXPECT_EQ(fired, 0);
    if (!node->getParent()) scene()->addChild(node.get());  // back in: still stopped for good
    advance(3);
    EXPECT_EQ(fired, 0);
    // The timer must be gone, not merely paused as it would be after a removal without cleanup.
    EXPECT_FALSE(node->isScheduled("every"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    ::testing::Values(LeaveCase{"removed_with_cleanup", [](Node* n) { n->removeFromParentAndCleanup(true); }},
                      LeaveCase{"parent_removed", [](Node* n) {
                                    Node* holder = Node::create();
                                    Node* parent = n->getParent();
                                    // Keeps the node alive while it changes parents.
                                    RefPtr<Node> keep(n);
                                    n->removeFromParentAndCleanup(false);
                                    parent->addChild(holder);
                                    holder->addChild(n);
                                    // The node was detached without cleanup before, so it is this
                                    // removal of the holder that has to stop the actions and
                                    // timers of its child.
                                    holder->removeFromParent();
                                    // Leaves the node without a parent, so the test body puts it
                                    // back into the scene and checks that nothing resumes.
                                    n->removeFromParentAndCleanup(false);
                                }},
                      LeaveCase{"scene_replaced", [](Node*) {
                                    // Over before the repeating timer's first turn at 0.4 s.
                                    Director::instance().replaceScene(Scene::create(), 0.05f, Color3::white());
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, RemovedWithoutCleanupPausesAndResumes) {
    RefPtr<Node> node = Node::create();
    scene()->addChild(node.get());
    node->runAction(MoveTo::create(1, {10, 0}));
    advance(0.5);
    node->removeFromParentAndCleanup(false);
    advance(2);
    // Half of the move was done before the removal. The 2 s outside the scene add nothing, and the
    // last half second inside completes it.
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    scene()->addChild(node.get());
    advance(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

// ---- timers ----

struct TimerCase {
    const char* name;
    float interval;
    double frame;
    int expected;  // fires in 1 s
};

class TimerCountTest : public EngineTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerCountTest, FiresAsOftenAsTheTimeCovers) {
    Node* node = Node::create();
    scene()->addChild(node);
    int fires = 0;
    node->schedule([&](float) { ++fires; }, GetParam().interval, "t");
    advance(1.0, GetParam().frame);
    EXPECT_EQ(fires, GetParam().expected);
}

// Steps of 1/7 s cover one or two turns of 0.1 s, yet the total must be 10. Ten times 0.1f is
// slightly more than 1, so the tenth turn counts only with some tolerance for rounding. Interval 0
// means once per step: 60 turns in 60 frames, but one in a single 1 s step.
INSTANTIATE_TEST_SUITE_P(Steps, TimerCountTest,
                         ::testing::Values(TimerCase{"tenth_by_frames", 0.1f, 1.0 / 60, 10},
                                           TimerCase{"tenth_by_sevenths", 0.1f, 1.0 / 7, 10},
                                           TimerCase{"tenth_in_one_step", 0.1f, 1.0, 10},
                                           TimerCase{"every_frame", 0, 1.0 / 60, 60},
                                           TimerCase{"every_frame_one_step", 0, 1.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, RunOnceTimerFiresOnceEvenInAHugeStep) {
    Node* node = Node::create();
    scene()->addChild(node);
    int fires = 0;
    node->scheduleOnce([&](float) { ++fires; }, 0.5f, "once");
    advance(0.49);
    EXPECT_EQ(fires, 0);
    advance(100, 100);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(EngineTest, UnscheduleFromInsideTheCallbackStopsALargeStep) {
    Node* node = Node::create();
    scene()->addChild(node);
    int fires = 0;
    node->schedule(
        [&](float) {
            ++fires;
            node->unschedule("t");
        },
        0.1f, "t");
    // The 5 s step would cover 50 turns. The call-back removes its own timer while that timer is
    // being run, and the remaining 49 must be dropped.
    advance(5, 5);
    EXPECT_EQ(fires, 1);
}

TEST_F(EngineTest, RunOnceTimerMayScheduleItsOwnKeyAgain) {
    Node* node = Node::create();
    scene()->addChild(node);
    int fires = 0;
    // Fires at 0.25, 0.5 and 0.75 s. The third call does not schedule again, so the rest of the 2
    // s stays quiet.
    std::function<void(float)> again = [&](float) {
        if (++fires < 3) node->scheduleOnce(again, 0.25f, "k");
    };
    node->scheduleOnce(again, 0.25f, "k");
    advance(2);
    EXPECT_EQ(fires, 3);
}

TEST_F(EngineTest, TinyIntervalIsBoundedWithinOneStep) {
    Node* node = Node::create();
    scene()->addChild(node);
    long fires = 0;
    node->schedule([&](float) { ++fires; }, 1e-7f, "t");
    // Without a limit, 60 s at 1e-7 s would mean 600 million calls in one step. The timer has to
    // fire, but at most 10000 times.
    advance(60, 60);
    EXPECT_GT(fires, 0);
    EXPECT_LE(fires, 10000);
}

}  // namespace
