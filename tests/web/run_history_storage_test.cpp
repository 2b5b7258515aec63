// The history of runs on localStorage, under node with a stand-in storage
// that lists its keys as a browser's does and can fill up or be switched off.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine_backend/web.h"

namespace {

using engine::RunRecord;
using engine::backend::web::StorageRefusal;

EM_JS(void, installListedStorage, (), {
    var items = new Map();
    globalThis.brindleStorage = {full: false, disabled: false, items: items};
    var storage = {
        get length() { return items.size; },
        key: function(i) { var k = Array.from(items.keys())[i]; return k === undefined ? null : k; },
        getItem: function(k) { return items.has(k) ? items.get(k) : null; },
        setItem: function(k, v) {
            // Both throws come before the store, so a failed setItem leaves the map as it was. The
            // thrown field is not set at install; being undefined, it lets stores through until
            // throwOnStore gives it a value.
            if (brindleStorage.full) throw new DOMException('quota', 'QuotaExceededError');
            if (brindleStorage.thrown) throw brindleStorage.thrown;
            items.set(k, String(v));
        }
    };
    globalThis.window = {};
    Object.defineProperty(globalThis.window, 'localStorage', {
        configurable: true,
        get: function() {
            // The throw is in the property's getter, so merely reaching for window.localStorage
            // fails, for reading as much as for writing.
            if (brindleStorage.disabled) throw new DOMException('denied', 'SecurityError');
            return storage;
        }
    });
});
EM_JS(void, removeListedStorage, (), { delete globalThis.window; });
// The name arrives as an address in the module's memory and must be decoded before it can index
// the object.
EM_JS(void, setStorageFlag, (const char* name, bool on), { brindleStorage[UTF8ToString(name)] = !!on; });
// setItem throws this: a name and a legacy code, as engines give them.
EM_JS(void, throwOnStore, (const char* name, int code), {
    brindleStorage.thrown = name ? {name: UTF8ToString(name), code: code} : null;
});
// Copies the oldest item's value to the heap, or an empty string when nothing is stored.
// lengthBytesUTF8 leaves out the closing NUL, hence the added one. The caller must free the
// result.
EM_JS(char*, firstStored, (), {
    var v = Array.from(brindleStorage.items.values())[0] || "";
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(int, storedCount, (), { return brindleStorage.items.size; });
// Writes to the map directly, past setItem, so neither the flags nor a pending throw can stop it.
EM_JS(void, putStored, (const char* key, const char* value), {
    brindleStorage.items.set(UTF8ToString(key), UTF8ToString(value));
});

// The shown text is the value cut to a whole number, so 12.3 shows as "12". The value must fit an
// int; tests that need infinity set it on the record afterwards.
RunRecord run(const std::string& mode, double value, int64_t endedAt) {
    RunRecord r;
    r.mode = mode;
    r.value = value;
    r.shown = std::to_string(int(value));
    r.endedAt = endedAt;
    r.utcOffset = 3600;
    r.duration = 42.5;
    r.version = "1.4.0";
    return r;
}

// The doubles are compared exactly, not nearly: a value such as 0.1 or 1e-7 must survive being
// written as text and read back.
void expectSame(const RunRecord& a, const RunRecord& b) {
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.shown, b.shown);
    EXPECT_EQ(a.endedAt, b.endedAt);
    EXPECT_EQ(a.utcOffset, b.utcOffset);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.seeded, b.seeded);
    EXPECT_EQ(a.version, b.version);
}

class RunHistoryStorageTest : public ::testing::Test {
protected:
    void SetUp() override { installListedStorage(); }
    void TearDown() override { removeListedStorage(); }
    // The callback keeps the bare pointer, so the vector must outlive the history; tests declare
    // it first. Without one, refusals are dropped.
    std::shared_ptr<engine::RunHistory> open(std::vector<StorageRefusal>* told = nullptr) {
        return engine::backend::web::openLocalStorageRunHistory(
            "brindlecap-run:", [told](StorageRefusal r) { if (told) told->push_back(r); });
    }
};

TEST_F(RunHistoryStorageTest, RunsComeBackWhole_OldestFirst) {
    auto history = open();
    RunRecord odd = run("matrix", 0.1, 1700000000);
    // Tab, newline and backslash would break a record of tab-separated fields unless escaped; the
    // quotes and the three-byte character must pass through unchanged.
    odd.shown = "a\tb\nc\\d, \"e\" \xE3\x81\x82";
    odd.version = "2.0\tbeta";
    // Nine and a half hours west, -34200 seconds: negative and not a whole hour.
    odd.utcOffset = -9 * 3600 - 1800;
    odd.duration = 1e-7;
    odd.seeded = true;
    RunRecord later = run("order", 12.345678901234567, 1700000100);
    RunRecord sameSecond = run("order", 3, 1700000100);
    RunRecord early = run("position", 9, 1600000000);
    // The earliest run is appended last, so oldest first can only come from the end times, not
    // from the order of storing.
    for (const RunRecord* r : {&odd, &later, &sameSecond, &early}) ASSERT_TRUE(history->append(*r));
    // Numbers as people write them, not as many digits as a double has.
    char* first = firstStored();
    // The fields are format, mode, value, shown text, end time, offset, duration, seeded and
    // version. Tabs inside a text are written as a backslash and a t, so real tabs only separate
    // fields.
    EXPECT_EQ(std::string(first), "1\tmatrix\t0.1\ta\\tb\\nc\\\\d, \"e\" \xE3\x81\x82\t1700000000\t-34200\t1e-07\t1\t2.0\\tbeta");
    free(first);
    // Another setting under another name is not a run.
    putStored("UDKEY_BEST_ORDER", "int:7");
    const auto runs = history->runs();
    ASSERT_EQ(runs.size(), 4u);
    expectSame(runs[0], early);
    expectSame(runs[1], odd);
    // Two runs ended in the same second and their order is left open; differing values show that
    // both are there, not one twice.
    EXPECT_EQ(runs[2].endedAt, 1700000100);
    EXPECT_EQ(runs[3].endedAt, 1700000100);
    EXPECT_NE(runs[2].value, runs[3].value);
}

// Two windows of one site: each opened its history before either ran.
TEST_F(RunHistoryStorageTest, TwoWindowsFinishingAtOnceKeepBothRuns) {
    auto first = open();
    auto second = open();
    EXPECT_TRUE(first->runs().empty());
    EXPECT_TRUE(second->runs().empty());
    // Equal mode and end time: if the key were made from these alone, the second append would
    // overwrite the first.
    ASSERT_TRUE(first->append(run("order", 5, 1700000000)));
    ASSERT_TRUE(second->append(run("order", 6, 1700000000)));
    EXPECT_EQ(first->runs().size(), 2u);
    EXPECT_EQ(second->runs().size(), 2u);
    EXPECT_EQ(storedCount(), 2);
}

// Damaged values are skipped; the runs beside them are read.
TEST_F(RunHistoryStorageTest, DamagedRecordsAreSkipped) {
    const char* damaged[] = {
        "",
        "garbage",
        "1\torder\t5\t5\t1700000000\t3600\t42.5\t0",            // a field short
        "1\torder\t5\t5\t1700000000\t3600\t42.5\t0\tv\tmore",   // a field more, in this format
        "0\torder\t5\t5\t1700000000\t3600\t42.5\t0\tv",         // no such format
        "x\torder\t5\t5\t1700000000\t3600\t42.5\t0\tv",
        "1\t\t5\t5\t1700000000\t3600\t42.5\t0\tv",              // no mode
        "1\torder\tfive\t5\t1700000000\t3600\t42.5\t0\tv",
        "1\torder\tnan\t5\t1700000000\t3600\t42.5\t0\tv",
        "1\torder\t1e999\t5\t1700000000\t3600\t42.5\t0\tv",
        "1\torder\t5\t5\t17000.5\t3600\t42.5\t0\tv",
        "1\torder\t5\t5\t99999999999999999999\t3600\t42.5\t0\tv",
        "1\torder\t 5\t5\t1700000000\t3600\t42.5\t0\tv",
        "1\torder\t0x5\t5\t1700000000\t3600\t42.5\t0\tv",
        "1\torder\t5\t5\t1700000000\tx\t42.5\t0\tv",
        "1\torder\t5\t5\t 1700000000\t3600\t42.5\t0\tv",
        "1\torder\t5\t5\t1700000000\t999999\t42.5\t0\tv",       // no place is that far from UTC
        "1\torder\t5\t5\t1700000000\t3600\t-1\t0\tv",           // a run cannot take less than nothing
        "1\torder\t5\t5\t1700000000\t3600\t42.5\tyes\tv",
        "1\torder\t5\tbad\\escape\t1700000000\t3600\t42.5\t0\tv",
        "1\torder\t5\tcut\\\t1700000000\t3600\t42.5\t0\tv",
    };
    auto history = open();
    ASSERT_TRUE(history->append(run("order", 4, 1700000000)));
    for (const char* value : damaged) {
        SCOPED_TRACE(value);
        // The same key is used each turn, so each damaged value replaces the last and only the
        // good run stands beside it. The key has the history's prefix, so the value is taken for a
        // run and has to be rejected by its content.
        putStored("brindlecap-run:000000000001-damaged", value);
        const auto runs = history->runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].value, 4);
    }
}

// A later format's run: the fields this one knows are read, the rest left, nothing rewritten.
TEST_F(RunHistoryStorageTest, ALaterFormatIsReadAsFarAsUnderstood) {
    // Eleven fields, the last one empty, where format 1 has nine; the same surplus under format 1
    // counts as damage.
    const char* later = "2\tnewmode\t7.5\t7.5 s\t1700000000\t-18000\t3\t1\t9.0\tnew field\t";
    putStored("brindlecap-run:001700000000-later", later);
    auto history = open();
    const auto runs = history->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].mode, "newmode");
    EXPECT_EQ(runs[0].value, 7.5);
    EXPECT_EQ(runs[0].shown, "7.5 s");
    EXPECT_EQ(runs[0].utcOffset, -18000);
    EXPECT_TRUE(runs[0].seeded);
    EXPECT_EQ(runs[0].version, "9.0");
    ASSERT_TRUE(history->append(run("order", 1, 1700000001)));
    EXPECT_EQ(history->runs().size(), 2u);
}

TEST_F(RunHistoryStorageTest, FullOrRefusedStorageSaysWhyAndKeepsWhatWasThere) {
    std::vector<StorageRefusal> told;
    auto history = open(&told);
    ASSERT_TRUE(history->append(run("order", 4, 1700000000)));
    setStorageFlag("full", true);
    EXPECT_FALSE(history->append(run("order", 5, 1700000001)));
    setStorageFlag("full", false);
    EXPECT_EQ(history->runs().size(), 1u);
    setStorageFlag("disabled", true);
    EXPECT_FALSE(history->append(run("order", 6, 1700000002)));
    // Reading a disabled storage gives an empty list and reports nothing: the two refusals told
    // below come from the two appends.
    EXPECT_TRUE(history->runs().empty());
    EXPECT_EQ(told, (std::vector<StorageRefusal>{StorageRefusal::Full, StorageRefusal::Refused}));
    // What no browser could keep is refused by the history itself, and is not the browser's doing.
    setStorageFlag("disabled", false);
    RunRecord bad = run("order", 1, 1);
    // The length is given because a plain literal would end at the NUL and leave a valid "a".
    bad.shown = std::string("a\0b", 3);
    EXPECT_FALSE(history->append(bad));
    EXPECT_FALSE(history->append(run("", 1, 1)));
    RunRecord noVersion = run("order", 1, 1);
    noVersion.version = std::string("1\0", 2);
    EXPECT_FALSE(history->append(noVersion));
    RunRecord endless = run("order", 1, 1);
    endless.value = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(history->append(endless));
    endless = run("order", 1, 1);
    endless.duration = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(history->append(endless));
    // Still the two from before: the five bad records were turned down without a call to the
    // callback, and the first run is still stored.
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(history->runs().size(), 1u);
}

// Each engine's way of saying its storage is full, and one that refuses.
TEST_F(RunHistoryStorageTest, EachEnginesFullStorageIsToldAsFull) {
    struct Case { const char* name; int code; StorageRefusal why; };
    // The first two rows have code 0 and must be recognised by name, the next two by code under a
    // name that says nothing.
    const Case cases[] = {{"QuotaExceededError", 0, StorageRefusal::Full},
                          {"NS_ERROR_DOM_QUOTA_REACHED", 0, StorageRefusal::Full},
                          {"SomeError", 22, StorageRefusal::Full},
                          {"SomeError", 1014, StorageRefusal::Full},
                          {"SecurityError", 18, StorageRefusal::Refused}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StorageRefusal> told;
        // A new history and list for each case, so exactly one refusal is expected every time.
        auto history = open(&told);
        throwOnStore(c.name, c.code);
        EXPECT_FALSE(history->append(run("order", 1, 1)));
        EXPECT_EQ(told, std::vector<StorageRefusal>{c.why});
    }
    throwOnStore(nullptr, 0);
    // One count after the loop covers all five cases, since they share the same storage.
    EXPECT_EQ(storedCount(), 0);
}

}  // namespace
