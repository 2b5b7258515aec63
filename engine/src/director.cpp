// The director: the running scene, the colour-fade transition and the frame step.
#include "engine/check.h"
#include "engine/director.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/action.h"
#include "engine/notice.h"

#include "draw_util.h"
#include "frame_record.h"
#include "step_clock.h"

namespace engine {

// Steps and draws the scene graph. A step runs the posted tasks, advances actions and then timers
// over a retained snapshot of the nodes, moves any fade along and draws. The current scene is
// running_; during a fade the old one lives on in transition_, and both are stepped until
// finishTransition() exits the old one. Drawing first composes into a record, which is compared
// with the last one shown so that an unchanged picture is not painted again. The task queue and
// the wake handler are guarded by tasksMutex_; the rest of the state is used without a lock.
struct Director::Transition {
    RefPtr<Scene> outgoing;
    double duration = 0, elapsed = 0;
    Color3 color;
    uint64_t startedInStep = 0;  // a fade begun inside a step starts counting on the next
};

Director& Director::instance() {
    static Director director;
    return director;
}

Director::Director()
    : record_(std::make_unique<detail::FrameRecord>()), shown_(std::make_unique<detail::FrameRecord>()) {}
Director::~Director() = default;

// Takes the director back to its starting values. Scenes exit first, while the view and the
// textures their hooks may use still exist.
void Director::reset() {
    cancelTouch();
    if (transition_) {
        RefPtr<Scene> outgoing = transition_->outgoing;
        transition_.reset();
        exitScene(outgoing.get());
    }
    if (running_) {
        // Moved out of running_ before the exit hooks run, so they already find no running scene,
        // while the local reference keeps it alive.
        RefPtr<Scene> scene;
        scene.swap(running_);
        exitScene(scene.get());
    }
    {
        std::lock_guard lock(tasksMutex_);
        tasks_.clear();
    }
    runningTasks_.clear();
    captures_.clear();
    runningCaptures_.clear();
    stepNodes_.clear();
    keyFilter_ = nullptr;
    overlay_ = nullptr;
    {
        std::lock_guard lock(tasksMutex_);
        wake_ = nullptr;
    }
    Notice::instance().clear();
    // Nodes go before the textures, and textures before the renderer they live in.
    AutoreleasePool::current().drain();
    TextureCache::instance().removeAll();
    view_.reset();
    interval_ = 1.0 / 60.0;
    elapsed_ = 0;
    contentScale_ = 1;
    displayStats_ = false;
    drawOnlyWhenNeeded_ = false;
    animating_ = true;
    endRequested_ = false;
    frames_ = 0;
    framesDrawn_ = 0;
    repainted_.clear();
    wholeFrameDue_ = true;
    inputSinceStep_ = false;
}

void Director::setView(std::unique_ptr<View> view) {
    // Cached textures belong to the old view's renderer, so they are dropped before that view is
    // replaced.
    if (view_) TextureCache::instance().removeAll();
    if (view_) Notice::instance().dropTexture();
    view_ = std::move(view);
    // The record of the last frame describes the old surface, so comparing against it could leave
    // the new one unpainted.
    wholeFrameDue_ = true;
}

Size Director::getWinSize() const { return view_ ? view_->frameSize() : Size(); }
Size Director::getVisibleSize() const { return getWinSize(); }
Vec2 Director::getVisibleOrigin() const { return {0, 0}; }

// ---- scenes ----

void Director::exitScene(Scene* scene) {
    if (!scene) return;
    // A scene that is not running gets no onExit, but its cleanup is done either way.
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
}

void Director::runWithScene(Scene* scene) {
    ENGINE_CHECK(scene, "Director::runWithScene: the scene is null (did its createScene() fail?)");
    ENGINE_CHECK(!running_, "Director::runWithScene: a scene is already running; use replaceScene");
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) { replaceScene(scene, 0, Color3::black()); }

void Director::replaceScene(Scene* scene, float duration, const Color3& color) {
    ENGINE_CHECK(scene, "Director::replaceScene: the scene is null (did its createScene() fail?)");
    ENGINE_CHECK(scene != running_.get(), "Director::replaceScene: this scene is already running");
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // A fade still under way is completed at once, so the scene it was bringing in has had all its
    // enter hooks before it becomes the outgoing one.
    if (transition_) finishTransition();
    cancelTouch();
    // Holds the old scene across the assignment below, which gives up running_'s reference to it.
    RefPtr<Scene> outgoing = running_;
    running_ = scene;
    if (duration <= 0) {
        exitScene(outgoing.get());
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
        return;
    }
    transition_ = std::make_unique<Transition>();
    transition_->outgoing = outgoing;
    transition_->duration = duration;
    transition_->color = color;
    transition_->startedInStep = detail::currentStep();
    // advanceTransition skips the step a fade began in, so what is left of that step is credited
    // here instead.
    transition_->elapsed = detail::momentLeft();
    // The new scene enters now and is stepped during the fade; onEnterTransitionDidFinish waits
    // for finishTransition.
    scene->onEnter();
}

void Director::finishTransition() {
    std::unique_ptr<Transition> done;
    // Emptied before the hooks run, so a hook that replaces the scene again starts a new fade
    // instead of finishing this one twice.
    done.swap(transition_);
    exitScene(done->outgoing.get());
    if (running_) running_->onEnterTransitionDidFinish();
}

void Director::advanceTransition(float dt) {
    if (!transition_) return;
    if (transition_->startedInStep != 0 && transition_->startedInStep == detail::currentStep()) return;
    transition_->elapsed += dt;
    if (transition_->elapsed + kTimeEpsilon >= transition_->duration) {
        // The scene's start hooks run at the moment the fade ended.
        detail::MomentScope moment(float(std::max(0.0, transition_->elapsed - transition_->duration)));
        finishTransition();
    }
}

// ---- the frame ----

void Director::postToMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(tasksMutex_);
    tasks_.push_back(std::move(fn));
    // Called with the lock held, so a handler being replaced cannot still be running once
    // setWakeHandler returns. The handler should be brief and not call back into these methods.
    if (wake_) wake_();
}

void Director::wakeLoop() {
    std::lock_guard lock(tasksMutex_);
    if (wake_) wake_();
}

void Director::setWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(tasksMutex_);
    wake_ = std::move(wake);
}

// How long the loop may sleep: 0 when work is already waiting, otherwise the earliest due time of
// the notice and the running nodes. A notice due in 2 seconds and a node due in 0.25 give 0.25.
double Director::secondsUntilNextStep() const {
    if (wholeFrameDue_ || inputSinceStep_ || transition_ || !captures_.empty()) return 0;
    {
        std::lock_guard lock(tasksMutex_);
        if (!tasks_.empty()) return 0;
    }
    double due = Notice::instance().secondsUntilDue();
    // The nodes a step would advance: those of the running scene.
    auto visit = [&due](auto& self, const Node* node) -> void {
        // A node that is not running leaves out its whole subtree, and once something is due now
        // no other node can lower the result.
        if (!node->isRunning() || due <= 0) return;
        due = std::min(due, node->secondsUntilDue());
        for (const Node* child : node->getChildren()) self(self, child);
    };
    if (running_) visit(visit, running_.get());
    return due;
}

void Director::runMainThreadTasks() {
    {
        std::lock_guard lock(tasksMutex_);
        if (tasks_.empty()) return;
        // Swapped under the lock but run outside it, so a task can itself post without waiting on
        // a lock its own thread holds.
        runningTasks_.swap(tasks_);
    }
    // Tasks posted by these run on the next step.
    for (auto& task : runningTasks_) task();
    runningTasks_.clear();
}

// Gathers the whole subtree, parents before children, without testing isRunning; step tests it
// just before each call.
void Director::collectRunning(Node* root) {
    if (!root) return;
    stepNodes_.emplace_back(root);
    for (Node* child : root->getChildren()) collectRunning(child);
}

void Director::step(double dt) {
    // While not animating, a step does nothing at all: posted tasks stay queued and elapsed_
    // stands still.
    if (!animating_) return;
    ENGINE_CHECK(!stepping_, "Director::step: called from inside a step; post the work with postToMainThread instead");
    if (dt < 0) dt = 0;
    stepping_ = true;
    ++frames_;
    inputSinceStep_ = false;
    elapsed_ += dt;
    // Tasks come before the snapshot, so nodes they add to the scene are advanced in this same
    // step.
    runMainThreadTasks();
    Notice::instance().step(dt);
    detail::beginStep();
    // A retained snapshot: call-backs may add and remove nodes freely. A
    // node that left the running scene meanwhile is no longer running.
    stepNodes_.clear();
    if (transition_) collectRunning(transition_->outgoing.get());
    collectRunning(running_.get());
    for (auto& node : stepNodes_)
        if (node->isRunning()) node->stepActions(float(dt));
    // A second pass, so every action has moved before the first timer fires.
    for (auto& node : stepNodes_)
        if (node->isRunning()) node->stepTimers(float(dt));
    stepNodes_.clear();
    advanceTransition(float(dt));
    if (!captures_.empty()) {
        // A captured picture is the scene alone: the overlay (the focus
        // ring) belongs to the window, so it is drawn again afterwards.
        draw(true, false);
        runCaptures();
        if (overlay_ || !Notice::instance().text().empty()) draw(true);
    } else if (!drawOnlyWhenNeeded_) {
        draw(false);
    }
    detail::endStep();
    stepping_ = false;
    AutoreleasePool::current().drain();
}

void Director::draw(bool always, bool withOverlay) {
    if (!view_) return;
    Renderer& target = view_->renderer();
    record_->start(target);
    compose(*record_, withOverlay);
    bool whole = always || wholeFrameDue_;
    if (!whole) {
        // A false result means the difference cannot be given as areas, so the whole frame is
        // painted.
        whole = !record_->changedAreas(*shown_, changed_);
        if (!whole && changed_.empty()) return;  // the picture on screen is this one
    }
    const Color4 clear(0, 0, 0, 255);
    repainted_.clear();
    // A target that declines a partial frame gets the whole one below.
    if (!whole && target.beginPartialFrame()) {
        for (const Rect& area : changed_) {
            target.repaintArea(area, clear);
            const Rect painted = target.paintedArea(area);
            record_->replay(target, &painted);
        }
        repainted_.swap(changed_);
    } else {
        target.beginFrame(clear);
        record_->replay(target);
    }
    target.endFrame();
    ++framesDrawn_;
    wholeFrameDue_ = false;
    // The record just painted becomes the one to compare with, and the older one is reused next
    // time. The early return above skips this, as shown_ still matches the screen.
    record_.swap(shown_);
}

void Director::compose(Renderer& renderer, bool withOverlay) {
    renderer.beginFrame(Color4(0, 0, 0, 255));
    const Affine identity;
    if (transition_) {
        // First half: the old scene fades out to the colour; second half: the new one fades in.
        const double half = transition_->duration / 2;
        const bool firstHalf = transition_->elapsed < half;
        Scene* shown = firstHalf ? transition_->outgoing.get() : running_.get();
        if (shown) shown->visit(renderer, identity, 1.0f);
        if (overlay_ && withOverlay) overlay_(renderer);
        // Cover rises from 0 to 1 and falls back. For a duration of 1, elapsed 0.25 gives 0.25 /
        // 0.5 = 0.5 over the old scene, and 0.75 gives 1 - 0.25 / 0.5 = 0.5 over the new one.
        double cover = firstHalf ? transition_->elapsed / half : 1.0 - (transition_->elapsed - half) / half;
        cover = std::clamp(cover, 0.0, 1.0);
        const Color4 c(transition_->color, 255);
        const Color4 corners[4] = {c, c, c, c};
        static const float noUv[4] = {0, 0, 0, 0};
        detail::drawQuad(renderer, nullptr, identity, getWinSize(), noUv, corners, float(cover));
        // Over the fade: a notice stays readable while the screens change.
        if (withOverlay) Notice::instance().draw(renderer, getWinSize());
    } else if (running_) {
        running_->visit(renderer, identity, 1.0f);
        if (overlay_ && withOverlay) overlay_(renderer);
        if (withOverlay) Notice::instance().draw(renderer, getWinSize());
    }
    renderer.endFrame();
}

}  // namespace engine
