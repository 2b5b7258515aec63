// A read-only JSON tree. Reading never throws: a missing member or a value of
// the wrong type gives the caller's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class JsonValue {
public:
    JsonValue() = default;  // the missing value
    bool isMissing() const { return impl_ == nullptr; }
    bool isObject() const;
    bool isArray() const;
    // Member by key; missing when this is not an object or has no such key.
    JsonValue child(const std::string& key) const;
    // A string member, or def when absent or not a string.
    std::string getString(const std::string& key, const std::string& def = "") const;
    // An integer member that fits in 32 bits, or def otherwise (fractions,
    // exponents and out-of-range numbers included).
    int32_t getInt(const std::string& key, int32_t def = 0) const;
    // Array length (0 when not an array) and element access (missing when
    // out of range).
    size_t size() const;
    JsonValue at(size_t index) const;
    // Calls fn for each element of an array; nothing for any other value.
    void forEach(const std::function<void(const JsonValue&)>& fn) const;

private:
    friend class JsonDocument;
    explicit JsonValue(const void* impl, std::shared_ptr<const void> owner)
        : impl_(impl), owner_(std::move(owner)) {}
    const void* impl_ = nullptr;
    std::shared_ptr<const void> owner_;  // keeps the tree alive
};

class JsonDocument {
public:
    // Arrays and objects nested deeper than this are refused.
    static constexpr int kMaxDepth = 512;
    // Strict RFC 8259 parse of every byte of text (UTF-8 only, no comments,
    // nothing after the value); nullopt when it is not one JSON value.
    static std::optional<JsonDocument> parse(const std::string& text);
    JsonValue root() const;

private:
    std::shared_ptr<const void> tree_;
};

}  // namespace engine
