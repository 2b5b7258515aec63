// Shared set-up of the promotion suites.
#include "promo_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/director.h"
#include "engine/http.h"
#include "util/SaveData.h"

namespace fs = std::filesystem;

namespace promo {

namespace {

// Builds the PNGs and feed text that the suites serve, runs the layer inside a harness game and
// reports what it left behind. SetUp points the layer at the loopback server and notes the keys
// and files already there; strayWrites later compares against those notes. Tests route their
// answers, call showLayer and then step the game with pumpUntil, because network answers only take
// effect as frames pass. TearDown finishes open requests before it drops the game and puts the
// feed address back.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG wants it: 258 becomes 00 00 01 02.
std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// The type must be four characters long.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

}  // namespace

std::string pngBytes(int w, int h) {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 40;
        image.rgba[i + 1] = 160;
        image.rgba[i + 2] = 220;
        image.rgba[i + 3] = 255;
    }
    // The image takes a detour through a file because the engine's writer wants a path. The
    // process id keeps test programs running side by side from overwriting each other's file.
    const fs::path path = fs::temp_directory_path() / ("promo-icon-" + std::to_string(getpid()) + ".png");
    EXPECT_TRUE(engine::writeImageFile(image, path.string()));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    // With an error code the removal cannot throw, so a leftover temporary file does not fail a
    // test.
    fs::remove(path, ec);
    return bytes;
}

// The checksums are right, so a reader gets as far as the declared size. For 16000 x 16000 at four
// bytes a pixel that would be 1,024,000,000 bytes.
std::string pngDeclaring(uint32_t w, uint32_t h) {
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end.
    const std::string header = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // zlib stream of one zero byte: a well-formed start of the pixel data.
    const std::string data("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) +
           chunk("IEND", "");
}

// Texts are pasted in unescaped, so they must not contain quotes or backslashes. An empty list
// gives a valid feed with an empty "app_info".
std::string feedJson(const std::string& iconDomain, const std::vector<FeedApp>& apps) {
    std::string out = R"({"enable":1,"update_start":"2024-01-01","update_end":"2099-12-31",)";
    out += R"("app_icon_domain":")" + iconDomain + R"(","app_icon_ext":".png","app_info":[)";
    for (size_t i = 0; i < apps.size(); ++i) {
        const FeedApp& a = apps[i];
        if (i) out += ",";
        out += R"({"icon_image":")" + a.icon + R"(","app_store":"id)" + std::to_string(i) +
               R"(","google_play":")" + a.package + R"(","app_title":"Title )" + a.icon +
               R"(","app_desc":"A game","badge_title":")" + a.badge + R"(","percent":)" +
               std::to_string(a.percent) + "}";
    }
    return out + "]}";
}

void PromoTest::SetUp() {
    game = std::make_unique<harness::Harness>();
    previousFeedUrl = App2AppLayer::getFeedUrl();
    App2AppLayer::setFeedUrl(server.url(kFeedPath));
    App2AppLayer::setTimeoutForTests(kTestTimeoutMs);
    // Taken after the game has started, so whatever it writes on starting is not blamed on the
    // layer.
    keysAtStart = storedKeys();
    filesAtStart = dataFiles();
}

void PromoTest::TearDown() {
    // Comes first, because stepping the pending requests to their end still needs the game.
    drainRequests();
    game.reset();
    App2AppLayer::setFeedUrl(previousFeedUrl);
    App2AppLayer::setTimeoutForTests(0);
}

App2AppLayer* PromoTest::showLayer() {
    auto* scene = engine::Scene::create();
    auto* layer = App2AppLayer::create();
    EXPECT_NE(layer, nullptr);
    if (!layer) return nullptr;
    layer->setPosition(540, 700);
    scene->addChild(layer);
    engine::Director::instance().replaceScene(scene);
    return layer;
}

// The condition is tested before the first frame and before the limit, so one that already holds
// costs no step. Each round sleeps 2 ms of real time for the network but moves the game by about
// 17 ms, so game time may run ahead of the wall clock.
bool PromoTest::pumpUntil(const std::function<bool()>& cond, double maxRealSeconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        game->advance(1.0 / 60);
    }
    return true;
}

void PromoTest::drainRequests() {
    EXPECT_TRUE(pumpUntil([] { return engine::HttpClient::instance().pending() == 0; }))
        << "a request is still pending";
}

void PromoTest::serveIcon(const std::string& name, int width) {
    server.route("/icons/" + name + ".png", testnet::Reply::text(200, pngBytes(width, width), "image/png"));
}

int PromoTest::iconRequests() const {
    int n = 0;
    for (const auto& r : server.requests())
        if (r.path.rfind("/icons/", 0) == 0) ++n;
    return n;
}

// Both variants have the same button name; only the btn_app2devloper.png sprite tells them apart.
// showsIconOf demands its absence, so the two can never both be true.
bool PromoTest::showsStorePageButton() const {
    return game->button("btn_app2app.png") != nullptr && game->visibleSprites("btn_app2devloper.png").size() == 1;
}

bool PromoTest::showsIconOf(const std::string& name) const {
    return game->button("btn_app2app.png") != nullptr &&
           game->visibleSprites("app2app:" + iconUrl(name)).size() == 1 &&
           game->visibleSprites("btn_app2devloper.png").empty();
}

// Reads the database through a connection of its own. Opened read-only, a missing file is not
// created and simply yields no keys.
std::set<std::string> PromoTest::storedKeys() const {
    std::set<std::string> keys;
    sqlite3* db = nullptr;
    const std::string path = game->dataDir() + "/settings.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM kv", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
    }
    // SQLite wants the handle closed even when opening failed.
    sqlite3_close(db);
    return keys;
}

std::set<std::string> PromoTest::dataFiles() const {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(game->dataDir(), ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The store's own files (database, journal) are not the layer's.
        if (name.rfind("settings.db", 0) == 0) continue;
        files.insert(fs::relative(it->path(), game->dataDir()).string());
    }
    return files;
}

// Finds additions only: a changed value under an old key, or a deleted file, does not appear.
std::vector<std::string> PromoTest::strayWrites() const {
    std::vector<std::string> stray;
    const std::set<std::string> cacheKeys = {kKeyApp2AppJson, kKeyApp2AppTime, kKeyApp2AppLast};
    for (const auto& key : storedKeys())
        if (!keysAtStart.count(key) && !cacheKeys.count(key)) stray.push_back("key " + key);
    for (const auto& file : dataFiles())
        if (!filesAtStart.count(file)) stray.push_back("file " + file);
    return stray;
}

}  // namespace promo
