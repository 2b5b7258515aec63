// The JSON reader on nlohmann-json: a strict parse into a shared tree and
// reads that fall back to the caller's default instead of throwing.
#include "engine/json.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using Tree = nlohmann::json;

const Tree* tree(const void* impl) { return static_cast<const Tree*>(impl); }

// nlohmann stops reading at a NUL byte, so "123\0junk" would pass as 123;
// a raw NUL is never valid JSON, inside a string or out. Nesting is capped
// here too so no later walk over the tree can run out of stack.
bool passesPrescan(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\0') return false;
        if (inString) {
            if (c == '\\') ++i;  // the escaped byte cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > JsonDocument::kMaxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<JsonDocument> JsonDocument::parse(const std::string& text) {
    if (!passesPrescan(text)) return std::nullopt;
    try {
        auto parsed = std::make_shared<Tree>(Tree::parse(text.begin(), text.end(), nullptr,
                                                         /*allow_exceptions=*/false,
                                                         /*ignore_comments=*/false));
        if (parsed->is_discarded()) return std::nullopt;
        JsonDocument doc;
        doc.tree_ = std::move(parsed);
        return doc;
    } catch (...) {
        // Only allocation failure can get here; a document we cannot hold is
        // treated like one that does not parse.
        return std::nullopt;
    }
}

JsonValue JsonDocument::root() const { return tree_ ? JsonValue(tree_.get(), tree_) : JsonValue(); }

bool JsonValue::isObject() const { return impl_ && tree(impl_)->is_object(); }

bool JsonValue::isArray() const { return impl_ && tree(impl_)->is_array(); }

JsonValue JsonValue::child(const std::string& key) const {
    if (!isObject()) return {};
    const Tree& t = *tree(impl_);
    auto it = t.find(key);
    if (it == t.end()) return {};
    return JsonValue(&*it, owner_);
}

std::string JsonValue::getString(const std::string& key, const std::string& def) const {
    JsonValue v = child(key);
    if (v.isMissing() || !tree(v.impl_)->is_string()) return def;
    return tree(v.impl_)->get_ref<const std::string&>();
}

int32_t JsonValue::getInt(const std::string& key, int32_t def) const {
    JsonValue v = child(key);
    if (v.isMissing()) return def;
    const Tree& t = *tree(v.impl_);
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (t.is_number_unsigned()) {
        uint64_t n = t.get<uint64_t>();
        return n <= static_cast<uint64_t>(hi) ? static_cast<int32_t>(n) : def;
    }
    if (t.is_number_integer()) {
        int64_t n = t.get<int64_t>();
        return n >= lo && n <= hi ? static_cast<int32_t>(n) : def;
    }
    return def;  // floats, strings, booleans, null, containers
}

size_t JsonValue::size() const { return isArray() ? tree(impl_)->size() : 0; }

JsonValue JsonValue::at(size_t index) const {
    if (index >= size()) return {};
    return JsonValue(&(*tree(impl_))[index], owner_);
}

void JsonValue::forEach(const std::function<void(const JsonValue&)>& fn) const {
    if (!isArray()) return;
    for (const Tree& element : *tree(impl_)) fn(JsonValue(&element, owner_));
}

}  // namespace engine
