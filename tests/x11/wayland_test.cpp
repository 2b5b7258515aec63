// The program on a real Wayland compositor: sway on its headless backend
// with its software renderer, so no GPU and no screen. The game's window
// floats at the output's top-left corner at its own size; its pixels are
// read back with grim, as the compositor shows them. Labelled wayland.
#include "engine/action.h"
#include "engine/director.h"
#include "engine/services.h"
#include "engine/sprite.h"
#include "engine_backend/backend.h"
#include "util/SaveData.h"

#include <SDL2/SDL.h>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../desktop/program_run.h"
#include "../util/temp_dir.h"
#include "x_session.h"

namespace xtest {
namespace {

namespace fs = std::filesystem;

constexpr int kWindowW = 540, kWindowH = 960;
constexpr int kSeededLevel = 17;
constexpr int kGoneWithinMs = 10000;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A binary PPM (grim's -t ppm) as a Picture; nothing when it is not one.
std::optional<Picture> readPpm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int w = 0, h = 0, most = 0;
    in >> magic >> w >> h >> most;
    if (magic != "P6" || w <= 0 || h <= 0 || most != 255) return std::nullopt;
    in.get();
    Picture p{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    for (uint32_t& px : p.pixels) {
        unsigned char rgb[3];
        if (!in.read(reinterpret_cast<char*>(rgb), 3)) return std::nullopt;
        px = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return p;
}

// The menu as the game draws it headless (its own --demo picture), at w x h.
Picture menuReference(int w, int h) {
    const std::string png = readAll(fs::path(BRINDLE_SOURCE_DIR) / "docs/screens/01-menu.png");
    auto image = engine::decodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    Picture full;
    if (!image) return full;
    full.width = image->width;
    full.height = image->height;
    for (size_t i = 0; i + 3 < image->rgba.size(); i += 4)
        full.pixels.push_back(uint32_t(image->rgba[i]) << 16 | uint32_t(image->rgba[i + 1]) << 8 | image->rgba[i + 2]);
    return letterboxed(full, w, h);
}

// sway on its headless backend, on a runtime folder of its own. sway will
// not run as root: there it runs as nobody, and the game (root) still
// reaches its socket.
class Sway {
public:
    Sway(const fs::path& dir, int scale) : runtime_(dir / "runtime") {
        fs::create_directories(runtime_);
        // It goes with the suite's process however that ends (a timeout's
        // SIGKILL included), rather than stay behind.
        std::vector<std::string> argv{"/usr/bin/setpriv", "--pdeathsig", "KILL", "/usr/bin/sway", "-c",
                                      (dir / "sway.conf").string()};
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || chown(runtime_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return;
            argv.insert(argv.begin() + 1, {"--reuid=" + std::to_string(nobody->pw_uid),
                                           "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
        }
        chmod(runtime_.c_str(), 0700);
        std::ofstream(dir / "sway.conf") << "xwayland disable\n"
                                         << "output * resolution " << 1600 * scale << "x" << 1200 * scale
                                         << " position 0 0 scale " << scale << "\n"
                                         << "default_border none\ndefault_floating_border none\n"
                                         << "for_window [app_id=\".*\"] floating enable, move position 0 0\n";
        process_ = std::make_unique<childproc::Child>(
            argv,
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.string(), "HOME=" + runtime_.string(),
                                     "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                                     "WAYLAND_DISPLAY=", "DISPLAY="},
            (dir / "sway.txt").string());
        if (!process_->started()) return;
        eventually([&] {
            for (const auto& e : fs::directory_iterator(runtime_)) {
                const std::string name = e.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && e.is_socket()) socket_ = name;
            }
            return !socket_.empty();
        });
    }
    bool running() const { return !socket_.empty(); }
    std::vector<std::string> clientEnvironment() const {
        return {"XDG_RUNTIME_DIR=" + runtime_.string(), "WAYLAND_DISPLAY=" + socket_};
    }
    // A command to sway, as swaymsg sends it; true when sway took it.
    bool command(const std::string& what) {
        std::string ipc;
        for (const auto& e : fs::directory_iterator(runtime_))
            if (e.path().filename().string().rfind("sway-ipc.", 0) == 0) ipc = e.path().string();
        childproc::Child msg({"/usr/bin/swaymsg", what}, {"SWAYSOCK=" + ipc});
        const int status = msg.wait();
        return !ipc.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Ends the compositor as a crash (SIGKILL) or a session's end (SIGTERM) does.
    void end(int signal) {
        process_->signal(signal);
        process_->waitFor(kGoneWithinMs);
    }

private:
    fs::path runtime_;
    std::unique_ptr<childproc::Child> process_;
    std::string socket_;
};

struct Output {
    const char* name;
    int scale;
};
void PrintTo(const Output& o, std::ostream* os) { *os << o.name; }

class WaylandCase : public testing::Test {
protected:
    ~WaylandCase() override {
        if (game) {
            game->killNow();
            game->wait();
        }
    }

    void startCompositor(int scale = 1) {
        if (!onPath("sway") || !onPath("grim"))
            GTEST_SKIP() << "sway or grim is not installed (tools/deps.sh --test installs them)";
        sway = std::make_unique<Sway>(dir.path(), scale);
        ASSERT_TRUE(sway->running()) << "sway did not start; it said:\n" << readAll(dir.path() / "sway.txt");
        scale_ = scale;
    }

    void startGame() {
        dataDir = (dir.path() / "data").string();
        fs::create_directories(dataDir);
        {
            auto store = engine::backend::openSqliteStore(dataDir + "/settings.db");
            ASSERT_TRUE(store);
            ASSERT_TRUE(store->setBool(kKeyAppLaunched, true));
            ASSERT_TRUE(store->setInt(kKeyOBestLevel, kSeededLevel));
        }
        std::vector<std::string> env = sway->clientEnvironment();
        env.insert(env.end(), {"SDL_VIDEODRIVER=wayland", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=",
                               desktoptest::pathWithoutUserSystemd()});
        game = std::make_unique<childproc::Child>(
            std::vector<std::string>{BRINDLECAP_EXE, "--data-dir", dataDir, "--window",
                                     std::to_string(kWindowW) + "x" + std::to_string(kWindowH), "--feed-url",
                                     "http://127.0.0.1:9/feed.json"},
            env, (dir.path() / "stderr.txt").string());
        ASSERT_TRUE(game->started());
        std::optional<Picture> p;
        bool shown = eventually([&] {
            p = shot();
            return p && pixelsOf(*p, 0) < long(p->pixels.size()) / 2 && unlikeBlocks(*p, menu()) < 0.5;
        });
        ASSERT_TRUE(shown) << "the game's window never showed its menu; it said:\n" << errors();
    }

    // The window's place on the output, in the output's pixels.
    std::optional<Picture> shot(int w = kWindowW, int h = kWindowH) {
        const auto file = dir.path() / "shot.ppm";
        std::vector<std::string> env = sway->clientEnvironment();
        childproc::Child grim({"/usr/bin/grim", "-t", "ppm", "-g", "0,0 " + std::to_string(w) + "x" + std::to_string(h),
                               file.string()},
                              env, (dir.path() / "grim.txt").string());
        if (!grim.started()) return std::nullopt;
        const int status = grim.wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return readPpm(readAll(file));
    }

    Picture menu() {
        if (!menu_) menu_ = menuReference(kWindowW * scale_, kWindowH * scale_);
        return *menu_;
    }

    std::string errors() const { return readAll(dir.path() / "stderr.txt"); }

    bool seededRecordIntact() const {
        auto store = engine::backend::openSqliteStore(dataDir + "/settings.db");
        return store && store->getInt(kKeyOBestLevel) == kSeededLevel && store->getBool(kKeyAppLaunched);
    }

    TempDir dir;
    std::string dataDir;
    std::unique_ptr<Sway> sway;
    std::unique_ptr<childproc::Child> game;
    int scale_ = 1;
    std::optional<Picture> menu_;
};

#define START_OR_RETURN(step)                         \
    do {                                              \
        step;                                         \
        if (IsSkipped() || HasFatalFailure()) return; \
    } while (0)

// ---- what it shows ----

class Shows : public WaylandCase, public testing::WithParamInterface<Output> {};

// Once the opening slide is over, the window holds the menu as the game
// draws it, whole, at the output's scale: only the drifting stars and the
// bobbing buttons differ. A frame copied in part onto a buffer that missed
// earlier frames would leave pieces of the opening slide behind.
TEST_P(Shows, TheMenuAsTheGameDrawsIt) {
    START_OR_RETURN(startCompositor(GetParam().scale));
    START_OR_RETURN(startGame());
    std::optional<Picture> p;
    double unlike = 1;
    bool like = eventually([&] {
        p = shot();
        unlike = p ? unlikeBlocks(*p, menu()) : 1;
        return unlike < 0.06;
    });
    EXPECT_TRUE(like) << "the last picture is " << int(unlike * 100) << " % unlike the menu";
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, kWindowW * GetParam().scale);
    // It goes on moving: frames keep reaching the compositor.
    EXPECT_TRUE(eventually([&] {
        auto now = shot();
        return now && differingPixels(*now, *p) > 0;
    })) << "the window's picture stopped";
}

INSTANTIATE_TEST_SUITE_P(Wayland, Shows, testing::Values(Output{"Scale1", 1}, Output{"Scale2", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// In this process: a window of the engine's own on the compositor, its
// frames repainted in part and shown through two buffers, some shown back
// to back while the compositor still holds the other buffer, some drawn and
// never shown. What the compositor shows in the end is the frame drawn whole.
class WaylandWindow : public WaylandCase {
protected:
    static constexpr int kW = 180, kH = 320;
    ~WaylandWindow() override {
        engine::Director::instance().reset();
        engine::backend::shutdownVideo();
        for (const char* name : {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) unsetenv(name);
    }
    void openWindow() {
        for (const std::string& e : sway->clientEnvironment()) putenv(strdup(e.c_str()));
        setenv("SDL_VIDEODRIVER", "wayland", 1);
        ASSERT_TRUE(engine::backend::initVideo(false));
        engine::backend::WindowConfig config;
        config.width = kW;
        config.height = kH;
        config.vsync = false;
        config.drawing = engine::backend::WindowConfig::Drawing::Memory;
        engine::Director::instance().reset();
        engine::Director::instance().setView(engine::backend::makeWindowView(config));
        ASSERT_NE(engine::Director::instance().getView(), nullptr);
    }
    // A backdrop, a block moving across it and a dot growing, then two
    // marks that each appear in one frame only, one after the other (so
    // each buffer shows one of them first), and a few frames more.
    void play() {
        using namespace engine;
        auto& director = Director::instance();
        Scene* scene = Scene::create();
        scene->addChild(LayerGradient::create({20, 40, 90, 255}, {200, 120, 40, 255}, {0, -1}), -1);
        Sprite* mover = block({255, 255, 255}, 20, 40);
        scene->addChild(mover, 2);
        Sprite* marks[2] = {block({255, 0, 0}, 150, 300), block({0, 0, 255}, 150, 20)};
        for (Sprite* mark : marks) {
            mark->setVisible(false);
            scene->addChild(mark, 3);
        }
        DrawNode* dots = DrawNode::create();
        dots->drawDot({90, 160}, 12, {0, 255, 0, 255});
        scene->addChild(dots, 1);
        if (director.getRunningScene()) director.replaceScene(scene);
        else director.runWithScene(scene);
        director.step(1.0 / 60);
        View* view = director.getView();
        view->present();
        mover->runAction(MoveBy::create(0.7f, {110, 250}));
        dots->runAction(ScaleTo::create(0.7f, 2.0f));
        for (int i = 0; i < 40; ++i) {
            if (i == 30 || i == 31) marks[i - 30]->setVisible(true);
            director.step(1.0 / 60);
            ASSERT_FALSE(director.repaintedAreas().empty()) << "frame " << i << " was drawn whole";
            // Early on, now and then a frame is drawn but never shown (the
            // next copy is then whole), or shown at once after the one
            // before, while the compositor still holds the other buffer.
            if (i < 25 && i % 7 == 3) continue;
            view->present();
            view->pollEvents();
            // The last ones go through both buffers in turn, in part.
            if (i >= 25 || i % 5 != 0) view->waitForEvents(0.04);
            view->pollEvents();
        }
    }
    static engine::Sprite* block(engine::Color3 c, float x, float y) {
        auto* s = engine::Sprite::create();
        s->setTextureRect(engine::Rect(0, 0, 30, 14));
        s->setColor(c);
        s->setPosition(x, y);
        return s;
    }
    // What the compositor shows of a w x h window once it stops changing.
    Picture settledShot(int w, int h) {
        std::optional<Picture> p, before;
        bool still = eventually(
            [&] {
                engine::Director::instance().getView()->pollEvents();
                before = p;
                p = shot(w, h);
                return p && before && differingPixels(*p, *before) == 0;
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(still) << "the window's picture never settled";
        return p.value_or(Picture{});
    }
    // The newest frame drawn whole, letterboxed as the window shows it.
    Picture wholeFrame(int w, int h) {
        engine::Director::instance().drawFrame();
        engine::Image whole;
        EXPECT_TRUE(engine::Director::instance().getView()->renderer().readPixels(whole));
        Picture canvas{whole.width, whole.height, {}};
        for (size_t i = 0; i + 3 < whole.rgba.size(); i += 4)
            canvas.pixels.push_back(uint32_t(whole.rgba[i]) << 16 | uint32_t(whole.rgba[i + 1]) << 8 | whole.rgba[i + 2]);
        return letterboxed(canvas, w, h);
    }
};

TEST_F(WaylandWindow, ShowsTheFrameDrawnWholeAfterFramesRepaintedInPart) {
    START_OR_RETURN(startCompositor());
    START_OR_RETURN(openWindow());
    START_OR_RETURN(play());
    const Picture shown = settledShot(kW, kH);
    EXPECT_EQ(differingPixels(shown, wholeFrame(kW, kH)), 0) << "pixels differ from the frame drawn whole";
}

// Made taller by the compositor, the window gets buffers of its new size:
// the canvas in the middle, bars above and below.
TEST_F(WaylandWindow, ShowsTheCanvasWholeInATallerWindow) {
    START_OR_RETURN(startCompositor());
    START_OR_RETURN(openWindow());
    START_OR_RETURN(play());  // a window is there once it has shown a picture
    constexpr int tallH = kH + 80;
    ASSERT_TRUE(sway->command("[floating] resize set " + std::to_string(kW) + " " + std::to_string(tallH) +
                               ", move position 0 0"));
    int w = 0, h = 0;
    ASSERT_TRUE(eventually([&] {
        engine::Director::instance().getView()->pollEvents();
        for (Uint32 id = 1; id < 1000; ++id)
            if (SDL_Window* window = SDL_GetWindowFromID(id)) SDL_GetWindowSize(window, &w, &h);
        return h == tallH;
    }, std::chrono::seconds(5))) << "the window stayed " << w << "x" << h;
    START_OR_RETURN(play());
    const Picture shown = settledShot(kW, tallH);
    EXPECT_EQ(differingPixels(shown, wholeFrame(kW, tallH)), 0) << "pixels differ from the frame drawn whole";
}

// ---- what it draws with ----

// The game's threads and mapped files that belong to a GL driver.
std::vector<std::string> glDriverParts(pid_t pid) {
    std::vector<std::string> found;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::istringstream maps(readAll(proc + "/maps"));
    for (std::string line; std::getline(maps, line);)
        for (const char* lib : {"libEGL", "libGL", "_dri.so", "libgallium"})
            if (line.find(lib) != std::string::npos) found.push_back(line.substr(line.rfind(' ') + 1));
    for (const auto& task : fs::directory_iterator(proc + "/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        for (const char* driver : {"llvmpipe", "softpipe", "swrast"})
            if (name.rfind(driver, 0) == 0) found.push_back("thread " + name);
    }
    return found;
}

size_t threadsOf(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    return size_t(std::distance(fs::directory_iterator(tasks), fs::directory_iterator()));
}

class WaylandWithoutGpu : public WaylandCase {};

// No render node here: as on X11, the game draws in memory, and neither a
// GL driver's libraries nor its threads are there once the window shows.
TEST_F(WaylandWithoutGpu, DrawsInMemoryWithoutGl) {
    START_OR_RETURN(startCompositor());
    START_OR_RETURN(startGame());
    const std::vector<std::string> parts = glDriverParts(game->pid());
    EXPECT_TRUE(parts.empty()) << parts.size() << " GL driver parts, the first " << parts.front();
    // The in-memory path on X11 runs 4 or 5 threads; a GL context on
    // llvmpipe adds one per core.
    EXPECT_LE(threadsOf(game->pid()), 8u);
}

// ---- the compositor going away ----

struct EndCase {
    const char* name;
    int signal;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class CompositorLost : public WaylandCase, public testing::WithParamInterface<EndCase> {};

TEST_P(CompositorLost, EndsTheGameWithOneLineAndItsDataKept) {
    START_OR_RETURN(startCompositor());
    START_OR_RETURN(startGame());
    sway->end(GetParam().signal);
    auto status = game->waitFor(kGoneWithinMs);
    ASSERT_TRUE(status) << "the game still runs " << kGoneWithinMs << " ms later; it said:\n" << errors();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_THAT(errors(), testing::HasSubstr("brindlecap: lost the display\n"));
    EXPECT_TRUE(seededRecordIntact());
}

INSTANTIATE_TEST_SUITE_P(Wayland, CompositorLost,
                         testing::Values(EndCase{"CompositorCrashes", SIGKILL}, EndCase{"SessionEnds", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xtest
