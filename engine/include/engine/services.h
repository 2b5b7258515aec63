// The narrow interfaces behind which every platform facility sits, and the
// one place the running implementations are installed. Each has one real
// implementation under engine/backend/; tests install the same real ones
// (temporary store file, loopback HTTP) or swap the random source and clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/renderer.h"

namespace engine {

// ---- files ----
class FileUtils {
public:
    static FileUtils& instance();
    // Directories searched in order; relative file names resolve against them.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPath(const std::string& dir);  // appended at the end
    const std::vector<std::string>& searchPaths() const { return paths_; }
    // Full path of the first existing match, or "" when there is none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // Whole file, "" (or empty) when it cannot be read.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    // The app's writable directory, ending in '/'.
    void setWritablePath(const std::string& dir);
    const std::string& writablePath() const { return writable_; }

private:
    std::vector<std::string> paths_;
    std::string writable_;
};

// ---- device language ----
enum class Language { English, Japanese, ChineseSimplified, ChineseTraditional, Other };
// Desktop: from LC_ALL / LC_MESSAGES / LANG unless overridden.
Language currentLanguage();
// Two-letter code: "en", "ja", "zh", ...
std::string currentLanguageCode();
void overrideLanguage(std::optional<Language> lang);
// Parses a locale or option text ("ja_JP.UTF-8", "zh-Hant", "zh_TW") to a language.
Language languageFromLocale(const std::string& locale);

// ---- randomness and time ----
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next() = 0;  // uniform over the 32-bit range
};
// The one source every draw goes through (arc4random by default).
RandomSource& randomSource();
void setRandomSource(std::shared_ptr<RandomSource> source);  // null restores the default
uint32_t random32();
// Seeded runs give some draws a stream of their own, so that they replay
// whatever else drew before: a draw made while a RandomStream scope of a
// name is open on its thread comes from that name's stream, made on first
// use by the factory. With no factory installed (unseeded runs), or once
// setRandomSource installs another source, a scope changes nothing.
using RandomStreamFactory = std::function<std::shared_ptr<RandomSource>(const std::string& name)>;
void setRandomStreams(RandomStreamFactory factory);  // null: none
class RandomStream {
public:
    explicit RandomStream(const char* name);
    ~RandomStream();
    RandomStream(const RandomStream&) = delete;
    RandomStream& operator=(const RandomStream&) = delete;

private:
    const char* previous_;
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual int64_t nowMicroseconds() = 0;  // since the Unix epoch
    // Local calendar time of a Unix time.
    virtual std::tm localTime(int64_t unixSeconds) = 0;
};
WallClock& wallClock();
void setWallClock(std::shared_ptr<WallClock> clock);  // null restores the system clock

// ---- audio ----
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Full path; false when the file cannot be played.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() = 0;
    virtual bool playEffect(const std::string& path, float pitch, float pan, float gain) = 0;
    // Called on the main thread at every turn of the frame loop, stopped or
    // not: a backend may let go of its output device while nothing sounds.
    // A backend that does wakes the loop (Director::wakeLoop) when a sound ends.
    virtual void settle() {}
};

struct SoundEvent {
    enum Kind { MusicStarted, MusicStopped, Effect } kind;
    std::string file;
};

// The audio front end: resolves files through the search paths, keeps the
// music state and tells an observer (the test harness) what was played.
class Audio {
public:
    static Audio& instance();
    void setBackend(std::unique_ptr<AudioBackend> backend);
    void setObserver(std::function<void(const SoundEvent&)> observer);
    // A missing file plays nothing and leaves no music playing.
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying();
    void settle() {
        if (backend_) backend_->settle();
    }
    void playEffect(const std::string& file, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);

private:
    std::unique_ptr<AudioBackend> backend_;
    std::function<void(const SoundEvent&)> observer_;
    bool musicPlaying_ = false;
};

// ---- key-value store ----
// Typed values under string keys. A set that returns true is durable. One
// that returns false was not written: either it failed for good, or another
// process held the file's lock, in which case the store may keep the value
// pending (reads see it) and write it with a later set or at close. Safe to
// call from two threads at once.
class KeyValueStore {
public:
    // What a string read takes when it names no limit.
    static constexpr size_t kDefaultMaxStringBytes = 16u << 20;
    virtual ~KeyValueStore() = default;
    virtual bool getBool(const std::string& key) = 0;          // false when absent
    virtual int32_t getInt(const std::string& key) = 0;        // 0 when absent
    virtual float getFloat(const std::string& key) = 0;        // 0.0 when absent
    virtual std::string getString(const std::string& key) = 0; // "" when absent
    // "" too when the value is longer than maxBytes: no value of its kind
    // can be, so it is damage, and a store should not read it whole.
    virtual std::string getString(const std::string& key, size_t maxBytes) {
        std::string v = getString(key);
        return v.size() > maxBytes ? std::string() : v;
    }
    // Return false when the value is not durable yet (see above).
    virtual bool setBool(const std::string& key, bool v) = 0;
    virtual bool setInt(const std::string& key, int32_t v) = 0;
    virtual bool setFloat(const std::string& key, float v) = 0;
    virtual bool setString(const std::string& key, const std::string& v) = 0;
};
KeyValueStore& keyValueStore();
void setKeyValueStore(std::shared_ptr<KeyValueStore> store);

// ---- clipboard ----
// Puts text on the desktop's clipboard (main thread only); false when no
// video system is up to hold it.
bool setClipboardText(const std::string& text);

// ---- image decoding ----
// Largest width x height accepted before any pixel is decoded.
constexpr int64_t kMaxImagePixels = 4096LL * 4096LL;
// PNG or JPEG bytes to RGBA8. Refuses other formats, corrupt or truncated
// data and images whose declared size exceeds the cap.
std::optional<Image> decodeImage(const uint8_t* bytes, size_t size);
// Writes RGBA8 pixels; the format follows the extension (.png or .jpg).
bool writeImageFile(const Image& image, const std::string& path);

// ---- text rasterizing (TrueType) ----
enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextStyle {
    std::string fontFile;   // resolved through the search paths
    float fontSize = 12;    // points
    Size dimensions;        // 0 x 0: sized to the text
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
    float maxLineWidth = 0; // 0: no wrapping beyond the dimensions' width
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // White text with alpha coverage, laid out per style (UTF-8 text).
    // Image size is the label's content size in pixels at pixelScale.
    virtual Image render(const std::string& utf8, const TextStyle& style, float pixelScale) = 0;
};
TextRasterizer* textRasterizer();
void setTextRasterizer(std::unique_ptr<TextRasterizer> r);

}  // namespace engine
