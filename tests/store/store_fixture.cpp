// Scratch directories for the store suites.
#include "store_fixture.h"

#include <bit>
#include <stdexcept>
#include <stdlib.h>

#include "util/SaveData.h"

namespace store_test {

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "brindle-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void save(const TypedValue& tv) {
    const char* key = tv.key.c_str();
    std::visit(
        [key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch is chosen at compile time for each alternative. T has const and reference
            // stripped, or no comparison would match and every value would go to saveString.
            if constexpr (std::is_same_v<T, bool>) SaveData::saveBool(key, v);
            else if constexpr (std::is_same_v<T, int32_t>) SaveData::saveInt(key, v);
            else if constexpr (std::is_same_v<T, float>) SaveData::saveFloat(key, v);
            else SaveData::saveString(key, v);
        },
        tv.value);
}

// Only the type held by ofType counts; its content is ignored and is no fallback. The case numbers
// follow the order of alternatives in Value, as they do in same and describe.
Value load(const std::string& key, const Value& ofType) {
    switch (ofType.index()) {
        case 0: return SaveData::loadBool(key.c_str());
        case 1: return int32_t{SaveData::loadInt(key.c_str())};
        case 2: return SaveData::loadFloat(key.c_str());
        default: return SaveData::loadString(key.c_str());
    }
}

bool same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    // Comparing bits also makes a NaN equal to itself, which == would deny.
    if (a.index() == 2) return std::bit_cast<uint32_t>(std::get<float>(a)) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

std::string describe(const Value& v) {
    switch (v.index()) {
        case 0: return std::get<bool>(v) ? "bool true" : "bool false";
        case 1: return "int " + std::to_string(std::get<int32_t>(v));
        // Decimal text would hide small values: the smallest subnormal would print as 0.000000,
        // while its bits print as 1.
        case 2: return "float bits " + std::to_string(std::bit_cast<uint32_t>(std::get<float>(v)));
        default: {
            const auto& s = std::get<std::string>(v);
            return "string of " + std::to_string(s.size()) + " bytes \"" + s.substr(0, 40) + "\"";
        }
    }
}

}  // namespace store_test
