// Headless harness around GameApp.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/GameApp.h"
#include "app/SceneQuery.h"
#include "app/Services.h"
#include "engine_backend/backend.h"
#include "util/LocalizedString.h"
#include "scenes/GameMode.h"
#include "util/SaveData.h"

namespace fs = std::filesystem;

namespace harness {

// Builds a running game inside the test process and reads its state back. The constructor readies
// a data directory, the video backend and the shared director, then installs the services and, if
// asked, launches; the destructor runs only the service shutdown and directory cleanup. Node
// queries filter the scene tree with a predicate, while sounds arrive through a callback and pile
// up in a vector. The scripted player sits on top and logs its taps, so they can be mapped back to
// board cells.
HarnessOptions smallScreen(engine::Language language) {
    HarnessOptions options;
    options.language = language;
    options.width = 360;
    options.height = 640;
    return options;
}

void freshInstall() {
    SaveData::writeFirstLaunchDefaults(firstLaunchRecords());
    SaveData::saveString(kKeyThisVersion, "1.0");
}

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        // mkdtemp overwrites the six X's in place, so tmpl itself ends up holding the finished
        // path; the returned pointer only tells success from failure.
        std::string tmpl = (fs::temp_directory_path() / "brindle-harness-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        EXPECT_NE(made, nullptr) << "cannot make a temporary data directory";
        dataDir_ = tmpl;
        ownsDataDir_ = true;
    } else {
        // Ownership stays with the caller here: the destructor leaves this directory alone, so its
        // contents outlive the harness.
        dataDir_ = options_.dataDir;
        fs::create_directories(dataDir_);
    }

    engine::backend::initVideo(true);
    auto& director = engine::Director::instance();
    director.reset();
    // Frames are drawn only for captures and pictures: stepping stays fast.
    director.setDrawOnlyWhenNeeded(true);
    HeadlessDriver::useOffscreenView(options_.width, options_.height);
    // Each harness is a fresh process as far as text goes: its own language's table.
    resetLocalizedStringsForTests();

    clock_ = std::make_shared<FixedClock>(options_.clockStart, FixedClock::Zone::FromTz);
    java_ = std::make_shared<RecordingJavaSide>();
    RuntimeConfig config;
    config.assetsDir = BRINDLE_ASSETS_DIR;
    config.dataDir = dataDir_;
    config.language = options_.language;
    config.seed = options_.seed;
    config.mute = config.headless = true;
    config.clock = clock_;
    config.javaSide = java_;
    // The callback holds this harness's address, which is one reason the class must stay
    // uncopyable.
    config.onSound = [this](const engine::SoundEvent& e) { sounds_.push_back(e); };
    for (const auto& problem : installDesktopServices(config)) ADD_FAILURE() << problem;

    if (options_.launch) launch();
}

Harness::~Harness() {
    // Services go down first, while the data directory and the sound list they were given still
    // exist.
    shutdownDesktopServices();
    if (ownsDataDir_) {
        // With an error_code, remove_all reports filesystem errors there instead of throwing,
        // which in a destructor would end the test process.
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void Harness::launch() { HeadlessDriver::launch(); }

bool Harness::isShown(const engine::Node* node) { return sceneq::isShown(node); }

void Harness::background() { brindlecapApp()->applicationDidEnterBackground(); }
void Harness::foreground() { brindlecapApp()->applicationWillEnterForeground(); }

engine::Scene* Harness::scene() const { return engine::Director::instance().getRunningScene(); }

std::vector<engine::Node*> Harness::findAll(const std::function<bool(engine::Node*)>& pred) const {
    return sceneq::findAll(pred);
}

std::vector<engine::Sprite*> Harness::visibleSprites(const std::string& textureFile) const {
    std::vector<engine::Sprite*> out;
    for (auto* n : findAll([&](engine::Node* n) {
             auto* s = dynamic_cast<engine::Sprite*>(n);
             return s && s->textureFile() == textureFile && isShown(s);
         }))
        out.push_back(static_cast<engine::Sprite*>(n));
    return out;
}

std::vector<std::string> Harness::visibleTexts() const {
    std::vector<std::string> out;
    for (auto* n : findAll([](engine::Node* n) {
             auto* l = dynamic_cast<engine::Label*>(n);
             return l && isShown(l) && !l->getString().empty();
         }))
        out.push_back(static_cast<engine::Label*>(n)->getString());
    return out;
}

engine::MenuItemSprite* Harness::button(const std::string& imageFile) const {
    return sceneq::button(imageFile);
}

std::vector<std::string> Harness::effects() const {
    std::vector<std::string> out;
    for (auto& e : sounds_)
        if (e.kind == engine::SoundEvent::Effect) out.push_back(e.file);
    return out;
}

void ScriptPlayer::tap(engine::Node* node) {
    // Logged before the tap is tried, so a refused tap still appears in the list.
    taps.push_back(node);
    EXPECT_TRUE(h_.tap(node)) << "the script tapped something not shown";
    h_.advance(0.1);
}

void ScriptPlayer::fail(const std::string& what) { ADD_FAILURE() << what; }

// Matches by address without dereferencing the tapped nodes, and keeps tap order and repeats:
// tapping cells[2], a back button, then cells[2] gives 2, -1, 2.
std::vector<int> ScriptPlayer::tappedCells(const ProbeState& board) const {
    std::vector<int> out;
    for (const engine::Node* tapped : taps) {
        int index = -1;
        for (size_t i = 0; i < board.cells.size(); ++i)
            if (board.cells[i] == tapped) index = int(i);
        out.push_back(index);
    }
    return out;
}

}  // namespace harness
