// Shared pieces of the store suites: a scratch directory per test and the
// table of typed values that must survive every kind of restart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>
#include <vector>

namespace store_test {

// A fresh directory, removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

using Value = std::variant<bool, int32_t, float, std::string>;

struct TypedValue {
    std::string key;
    Value value;
};

// Extremes of every type, the bytes strings tend to lose, and keys that
// would break a store that pasted them into SQL.
inline std::vector<TypedValue> typedValues() {
    using std::string;
    return {
        {"UDKEY_PLAY_BGM", true},
        {"UDKEY_PLAY_SE", false},
        {"int.zero", int32_t{0}},
        {"int.negative", int32_t{-1}},
        {"int.min", std::numeric_limits<int32_t>::min()},
        {"int.max", std::numeric_limits<int32_t>::max()},
        {"UDKEY_P_BEST_TIME", int32_t{9999}},
        {"float.tenth", 0.1f},
        {"float.negative-zero", -0.0f},
        {"float.smallest-subnormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.infinity", -std::numeric_limits<float>::infinity()},
        {"UDKEY_APP2APP_TIME", 1717171717.0f},
        {"string.empty", string()},
        {"string.japanese", string("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")},
        {"string.emoji", string("\xf0\x9f\x90\x87\xf0\x9f\x8c\xb8")},
        {"string.embedded-nul", string("a\0b", 3)},
        {"string.invalid-utf8", string("\xff\xfe\x80")},
        {"string.sql", string("'); DROP TABLE kv; --")},
        {"string.64k", string(64 * 1024, 'x')},
        {"key with 'quotes' and \"double\"", string("quoted key")},
        {"'; DELETE FROM kv; --", int32_t{42}},
        {"?1", string("placeholder key")},
    };
}

// Through SaveData, in the value's own type.
void save(const TypedValue& tv);
Value load(const std::string& key, const Value& ofType);
// Floats compare by bits, so -0.0 and 0.0 differ.
bool same(const Value& a, const Value& b);
std::string describe(const Value& v);

}  // namespace store_test
