// The director: scene replacement under a fade, the frame loop switch,
// main-thread tasks and screen capture.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../util/small_disk.h"
#include "engine/action.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace engine;

namespace {
// Drives the director singleton step by step and checks what scenes, tasks, drawn frames and
// capture callbacks have seen after each step. Time passes through step or the fixture's advance,
// so results depend on the step lengths given and not on the real clock. The capture tests add a
// temporary directory as the writable path and read files back with the helper below, which
// returns an empty string for a file it cannot open.
std::string desktopRead(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace
using enginetest::EngineTest;
namespace fs = std::filesystem;

namespace {

class LoggingScene : public Scene {
public:
    // The log is borrowed and must outlive the scene, because the hooks write to it without a null
    // check. It is set here, before the scene can be entered.
    static LoggingScene* create(std::vector<std::string>* log, std::string name) {
        auto* s = new LoggingScene();
        s->init();
        s->log_ = log;
        s->setName(std::move(name));
        s->autorelease();
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(getName() + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(getName() + " ready");
    }
    void onExit() override {
        Scene::onExit();
        log_->push_back(getName() + " exit");
    }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(EngineTest, FadeReplacesTheSceneWithHooksAtStartAndEnd) {
    std::vector<std::string> log;
    director().reset();
    director().setView(std::make_unique<enginetest::FakeView>(Size(400, 800)));
    director().runWithScene(LoggingScene::create(&log, "menu"));
    // The first scene has nothing to fade from, so both hooks run inside runWithScene, before any
    // step.
    EXPECT_EQ(log, (std::vector<std::string>{"menu enter", "menu ready"}));
    log.clear();

    auto* game = LoggingScene::create(&log, "game");
    director().replaceScene(game, 0.25f, Color3::white());
    // The new scene is entered and becomes the running one as soon as it is asked for; the old one
    // stays entered until the fade ends. Steps of 0.2 and 0.05 add up to the 0.25 s, and at that
    // point the old scene exits before the new one is told it is ready.
    EXPECT_EQ(log, (std::vector<std::string>{"game enter"}));
    EXPECT_TRUE(director().isTransitioning());
    EXPECT_EQ(director().getRunningScene(), game);
    director().step(0.2);
    EXPECT_EQ(log.size(), 1u);
    director().step(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"game enter", "menu exit", "game ready"}));
    EXPECT_FALSE(director().isTransitioning());
    // Exit hooks of a scene still running would write to the log, a local of this test.
    director().reset();  // before the log goes
}

TEST_F(EngineTest, FadeStartedByACallbackCountsTheRestOfItsFrame) {
    scene()->runAction(Sequence::create({Delay::create(0.1f), CallFunc::create([](Node*) {
                                             Director::instance().replaceScene(Scene::create(), 0.25f,
                                                                               Color3::white());
                                         })}));
    director().step(0.25);  // the fade began 0.15 s before this frame's end
    EXPECT_TRUE(director().isTransitioning());
    // 0.15 s carried over plus 0.1 s makes the full 0.25 s. Were the rest of the first frame
    // dropped, the fade would stand at 0.1 s and still be running.
    director().step(0.1);
    EXPECT_FALSE(director().isTransitioning());
}

TEST_F(EngineTest, FadeDrawsOldSceneThenNewSceneUnderTheColour) {
    auto solid = [](Color3 c) {
        Sprite* s = Sprite::create();
        s->setTextureRect({0, 0, 10, 10});
        s->setColor(c);
        return s;
    };
    // The red values 1, 2 and 9 mark the old scene, the new scene and the cover, so a vertex
    // colour tells who drew it.
    scene()->addChild(solid({1, 0, 0}));
    Scene* next = Scene::create();
    next->addChild(solid({2, 0, 0}));
    director().replaceScene(next, 1.0f, Color3(9, 9, 9));
    struct Probe {
        double at;
        int sceneRed;
        int coverAlpha;
    };
    // The cover's alpha climbs to 255 at half time and falls again: a quarter of the way in it is
    // half of 255, about 128. The scenes are swapped under the full cover, so the frame at 0.5
    // already holds the new one.
    for (Probe p : {Probe{0.25, 1, 128}, Probe{0.5, 2, 255}, Probe{0.75, 2, 128}}) {
        advance(0.25, 0.25);
        const auto& frame = renderer().lastFrame();
        ASSERT_EQ(frame.size(), 2u) << p.at;
        EXPECT_EQ(frame[0].vertices[0].r, p.sceneRed) << p.at;
        EXPECT_EQ(frame[1].vertices[0].r, 9) << p.at;
        EXPECT_NEAR(frame[1].vertices[0].a, p.coverAlpha, 1) << p.at;
        EXPECT_NEAR(frame[1].vertices[3].x, 400, 1e-3) << "the cover spans the window";
    }
    advance(0.25, 0.25);
    EXPECT_EQ(renderer().lastFrame().size(), 1u) << "no cover once the fade is over";
    EXPECT_EQ(renderer().clearColor(), Color4(0, 0, 0, 255));
}

TEST_F(EngineTest, StoppedAnimationAdvancesNothing) {
    Node* node = Node::create();
    scene()->addChild(node);
    node->runAction(MoveBy::create(1, {10, 0}));
    int tasks = 0;
    director().postToMainThread([&] { ++tasks; });
    director().stopAnimation();
    advance(2);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(tasks, 0);
    EXPECT_EQ(renderer().frames(), 0);
    director().startAnimation();
    // One second gives 10 units, the whole move, so the two stopped seconds were neither played
    // nor caught up. The task posted before the stop was kept and runs once.
    advance(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_EQ(tasks, 1);
}

TEST_F(EngineTest, TasksPostedFromOtherThreadsRunOnTheNextStep) {
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) director().postToMainThread([&] { ++ran; });
        });
    for (auto& t : threads) t.join();
    // All 4 x 250 posts are in by now, yet none has run: posting only queues, and the step runs
    // the tasks.
    EXPECT_EQ(ran, 0);
    director().postToMainThread([&] { director().postToMainThread([&] { ran += 1000; }); });
    advance(1.0 / 60);
    EXPECT_EQ(ran, 1000) << "a task posted by a task waits for the following step";
    advance(1.0 / 60);
    EXPECT_EQ(ran, 2000);
}

TEST_F(EngineTest, NodesAddedAndRemovedByCallbacksDuringAStepAreSafe) {
    int deaths = 0;
    struct Mortal : Node {
        // A local struct cannot use the test's own variables, so the counter comes in by pointer.
        int* deaths = nullptr;
        ~Mortal() override { ++*deaths; }
    };
    for (int i = 0; i < 5; ++i) {
        auto* n = new Mortal();
        n->deaths = &deaths;
        n->autorelease();
        scene()->addChild(n);
        // Every node removes all its siblings and adds a fresh one.
        n->runAction(CallFunc::create([](Node* self) {
            Node* parent = self->getParent();
            // A node whose sibling has already cleared the scene has no parent left. The callback
            // that does find one removes its own node too, while that node's action is still
            // running.
            if (!parent) return;
            parent->removeAllChildren();
            parent->addChild(Node::create());
        }));
    }
    advance(1.0 / 60);
    EXPECT_EQ(deaths, 5);
    EXPECT_EQ(scene()->getChildren().size(), 1u);
}

// ---- capture ----

class CaptureTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // mkdtemp: the browser build's getpid() is the same in every process.
        std::string name = (fs::temp_directory_path() / "brindle-capture-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, so the string must be
        // writable.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name;
        FileUtils::instance().setWritablePath(dir.string());
    }
    void TearDown() override {
        // FileUtils is shared by the whole process, so the path is cleared before its directory is
        // deleted.
        FileUtils::instance().setWritablePath("");
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // The callback refers to the local path and to ok, so it has to run within the single step
    // below. If it did not run, ok would keep the caller's value; callers therefore preset it to
    // the opposite of what they expect.
    std::string capture(const std::string& file, bool* ok) {
        std::string path;
        director().captureScreen(
            [&](bool success, const std::string& p) {
                *ok = success;
                path = p;
            },
            file);
        advance(1.0 / 60);
        return path;
    }
    fs::path dir;
};

TEST_F(CaptureTest, WritesTheFrameIntoTheWritableDirectory) {
    bool ok = false;
    const std::string path = capture("shot.png", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(path, (dir / "shot.png").string());
    EXPECT_GT(fs::file_size(path), 0u);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "shot.png") << "no temporary file is left";
}

TEST_F(CaptureTest, FailureReportsFalseAndKeepsTheOldFile) {
    {
        std::ofstream old(dir / "shot.png");
        old << "old";
    }
    renderer().failReads = true;
    bool ok = true;
    capture("shot.png", &ok);
    EXPECT_FALSE(ok);
    std::ifstream in(dir / "shot.png");
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old");

    // Reading pixels works again, so the next two failures come from the absent directory and from
    // the file format.
    renderer().failReads = false;
    ok = true;
    capture("missing-dir/shot.png", &ok);
    EXPECT_FALSE(ok);
    ok = true;
    capture("shot.bmp", &ok);  // no writer for this format
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fs::exists(dir / ".shot.tmp.bmp"));
}

// A share on a full disk: the capture fails, says why, and leaves neither
// a part of a picture nor the old one changed.
TEST_F(CaptureTest, AFullDiskIsSaidAndLeavesNothingBehind) {
    SmallDisk disk;
    if (!disk.whyNot().empty()) GTEST_SKIP() << disk.whyNot();
    // The old picture has to be written while there is still room. The unnamed stream closes at
    // the end of this statement, which puts the text on disk before the disk is filled.
    std::ofstream(disk.file("shot.png")) << "old";
    disk.fill();
    bool ok = true;
    testing::internal::CaptureStderr();
    capture(disk.file("shot.png"), &ok);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(said.find("cannot write the screenshot " + disk.file("shot.png") + ": No space left on device"),
              std::string::npos)
        << said;
    EXPECT_EQ(desktopRead(disk.file("shot.png")), "old");
    EXPECT_FALSE(fs::exists(disk.file(".shot.tmp.png")));
}

}  // namespace
