// The settings store on localStorage, run under node with a stand-in
// storage that can fill up, be switched off or hold damaged values.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_backend/web.h"

namespace {

// window.localStorage as a browser gives it: setItem throws once `full`,
// the property itself throws when `disabled` (private modes, blocked cookies).
EM_JS(void, installStorage, (), {
    var items = new Map();
    globalThis.brindleStorage = {full: false, disabled: false, items: items};
    var storage = {
        getItem: function(k) { return items.has(k) ? items.get(k) : null; },
        setItem: function(k, v) {
            if (brindleStorage.full) throw new DOMException('quota', 'QuotaExceededError');
            if (brindleStorage.thrown) throw brindleStorage.thrown;
            items.set(k, String(v));
        }
    };
    globalThis.window = {};
    Object.defineProperty(globalThis.window, 'localStorage', {
        configurable: true,
        get: function() {
            if (brindleStorage.disabled) throw new DOMException('denied', 'SecurityError');
            return storage;
        }
    });
});

EM_JS(void, removeWindow, (), { delete globalThis.window; });

// Makes setItem throw what an engine throws when full: Gecko's older name, or only the legacy code.
EM_JS(void, throwOnWrite, (const char* name, int code), {
    brindleStorage.thrown = name ? {name: UTF8ToString(name), code: code} : null;
});

EM_JS(void, setFlag, (const char* name, bool on), { brindleStorage[UTF8ToString(name)] = !!on; });

EM_JS(void, putRawText, (const char* key, const char* value), {
    brindleStorage.items.set(UTF8ToString(key), UTF8ToString(value));
});

void putRaw(const std::string& key, const std::string& value) { putRawText(key.c_str(), value.c_str()); }

class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override { installStorage(); }
    void TearDown() override { removeWindow(); }
    std::shared_ptr<engine::KeyValueStore> store = engine::backend::web::openLocalStorageStore("");
};

TEST_F(LocalStorageTest, ValuesComeBackWithTheirTypeOnly) {
    ASSERT_TRUE(store->setBool("UDKEY_PLAY_SE", true));
    ASSERT_TRUE(store->setInt("UDKEY_BEST_ORDER", -2147483647 - 1));
    ASSERT_TRUE(store->setFloat("UDKEY_BEST_POSITION", 12.345f));
    ASSERT_TRUE(store->setString("UDKEY_THIS_VERSION", "1.0 \xE3\x81\x82"));
    EXPECT_TRUE(store->getBool("UDKEY_PLAY_SE"));
    EXPECT_EQ(store->getInt("UDKEY_BEST_ORDER"), -2147483647 - 1);
    EXPECT_EQ(store->getFloat("UDKEY_BEST_POSITION"), 12.345f);
    EXPECT_EQ(store->getString("UDKEY_THIS_VERSION"), "1.0 \xE3\x81\x82");
    // As on desktop, a read of another type finds nothing.
    EXPECT_EQ(store->getInt("UDKEY_PLAY_SE"), 0);
    EXPECT_FALSE(store->getBool("UDKEY_BEST_ORDER"));
    EXPECT_EQ(store->getString("UDKEY_BEST_POSITION"), "");
    EXPECT_EQ(store->getFloat("UDKEY_THIS_VERSION"), 0.0f);
    EXPECT_FALSE(store->getBool("UDKEY_NEVER_WRITTEN"));

    ASSERT_TRUE(store->setFloat("nan", std::nanf("")));
    EXPECT_TRUE(std::isnan(store->getFloat("nan")));
}

TEST_F(LocalStorageTest, FullStorageFailsTheWriteAndKeepsTheOldValue) {
    ASSERT_TRUE(store->setInt("UDKEY_BEST_ORDER", 7));
    setFlag("full", true);
    EXPECT_FALSE(store->setInt("UDKEY_BEST_ORDER", 8));
    EXPECT_EQ(store->getInt("UDKEY_BEST_ORDER"), 7);
}

TEST_F(LocalStorageTest, DisabledOrAbsentStorageReadsAbsentAndRefusesWrites) {
    ASSERT_TRUE(store->setInt("UDKEY_BEST_ORDER", 7));
    setFlag("disabled", true);
    EXPECT_FALSE(store->setInt("UDKEY_BEST_ORDER", 8));
    EXPECT_EQ(store->getInt("UDKEY_BEST_ORDER"), 0);
    EXPECT_EQ(store->getString("UDKEY_THIS_VERSION"), "");
    removeWindow();
    EXPECT_FALSE(store->setBool("UDKEY_PLAY_SE", true));
    EXPECT_FALSE(store->getBool("UDKEY_PLAY_SE"));
}

TEST_F(LocalStorageTest, TextsThatWouldNotComeBackUnchangedAreRefused) {
    ASSERT_TRUE(store->setString("k", "kept"));
    // A NUL, stray bytes, a cut sequence, an overlong NUL, a surrogate and
    // a code point past U+10FFFF.
    for (const std::string& bad : {std::string("a\0b", 3), std::string("\xFF\xFE"), std::string("\xE3\x81"),
                                   std::string("\xC0\x80"), std::string("\xED\xA0\x80"),
                                   std::string("\xF4\x90\x80\x80")}) {
        EXPECT_FALSE(store->setString("k", bad));
        EXPECT_EQ(store->getString("k"), "kept");
    }
}

// Values edited or damaged in the browser's storage read as absent.
TEST_F(LocalStorageTest, DamagedStoredValuesReadAsAbsent) {
    for (const char* raw : {"int:", "int:12x", "int:99999999999", "7", "bool:yes", "float:1.5e", "float:"}) {
        SCOPED_TRACE(raw);
        putRaw("v", raw);
        EXPECT_EQ(store->getInt("v"), 0);
        EXPECT_FALSE(store->getBool("v"));
        EXPECT_EQ(store->getFloat("v"), 0.0f);
    }
}

TEST_F(LocalStorageTest, PrefixesKeepStoresApart) {
    auto host = engine::backend::web::openLocalStorageStore("brindlecap-host:");
    ASSERT_TRUE(host->setString("reminders", "x"));
    EXPECT_EQ(store->getString("reminders"), "");
    EXPECT_EQ(host->getString("reminders"), "x");
}

// The page is told why a write was not kept, so it can say so; a value the
// store itself refuses (it would not come back unchanged) is not the browser's doing.
TEST_F(LocalStorageTest, RefusedWritesAreReportedWithTheirReason) {
    using engine::backend::web::StorageRefusal;
    std::vector<StorageRefusal> told;
    auto reporting = engine::backend::web::openLocalStorageStore("", [&told](StorageRefusal r) { told.push_back(r); });
    ASSERT_TRUE(reporting->setInt("UDKEY_O_BEST_LEVEL", 3));
    EXPECT_FALSE(reporting->setString("UDKEY_THIS_VERSION", std::string("a\0b", 3)));
    EXPECT_FALSE(reporting->setString("UDKEY_THIS_VERSION", "\xff"));
    EXPECT_TRUE(told.empty());
    setFlag("full", true);
    EXPECT_FALSE(reporting->setInt("UDKEY_O_BEST_LEVEL", 4));
    setFlag("full", false);
    setFlag("disabled", true);
    EXPECT_FALSE(reporting->setBool("UDKEY_PLAY_SE", true));
    removeWindow();
    EXPECT_FALSE(reporting->setFloat("UDKEY_BEST_POSITION", 1.5f));
    EXPECT_EQ(told, (std::vector<StorageRefusal>{StorageRefusal::Full, StorageRefusal::Refused, StorageRefusal::Refused}));
    installStorage();
    // Full under any of the names and codes engines give it; any other error is a refusal.
    const struct {
        const char* name;
        int code;
        StorageRefusal reason;
    } thrown[] = {
        {"QuotaExceededError", 0, StorageRefusal::Full},
        {"NS_ERROR_DOM_QUOTA_REACHED", 1014, StorageRefusal::Full},
        {"Error", 22, StorageRefusal::Full},
        {"Error", 1014, StorageRefusal::Full},
        {"InvalidStateError", 11, StorageRefusal::Refused},
    };
    for (const auto& t : thrown) {
        told.clear();
        throwOnWrite(t.name, t.code);
        EXPECT_FALSE(reporting->setInt("UDKEY_O_BEST_LEVEL", 5)) << t.name;
        EXPECT_EQ(told, std::vector<StorageRefusal>{t.reason}) << t.name << " " << t.code;
    }
    throwOnWrite(nullptr, 0);
}

}  // namespace
