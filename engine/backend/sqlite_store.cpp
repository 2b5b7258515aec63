// The settings store: typed values in one SQLite table, each write durable
// before it returns and safe to call from several threads.
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_backend/backend.h"
#include "sqlite_aside.h"

namespace engine::backend {
namespace {

// A value's type is stored with it so a read of another type finds nothing.
constexpr const char* kBool = "bool";
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";

// Long enough for the other thread (or another process) to finish a write.
constexpr int kBusyTimeoutMs = 5000;

class SqliteStore final : public KeyValueStore {
public:
    // db may be null: then every read is absent and every write fails.
    SqliteStore(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert)
        : db_(db), select_(select), upsert_(upsert) {}
    ~SqliteStore() override {
        sqlite3_finalize(select_);
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool getBool(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (!find(key, kBool)) return false;
        bool v = sqlite3_column_int64(select_, 0) != 0;
        done();
        return v;
    }
    int32_t getInt(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (!find(key, kInt)) return 0;
        sqlite3_int64 v = sqlite3_column_int64(select_, 0);
        done();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
        return static_cast<int32_t>(v);
    }
    float getFloat(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (!find(key, kFloat)) return 0.0f;
        // SQLite keeps NaN as NULL.
        float v = sqlite3_column_type(select_, 0) == SQLITE_NULL
                      ? std::numeric_limits<float>::quiet_NaN()
                      : static_cast<float>(sqlite3_column_double(select_, 0));
        done();
        return v;
    }
    std::string getString(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (!find(key, kString)) return "";
        const void* bytes = sqlite3_column_blob(select_, 0);
        int size = sqlite3_column_bytes(select_, 0);
        std::string v = bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
        done();
        return v;
    }

    bool setBool(const std::string& key, bool v) override {
        std::lock_guard lock(mutex_);
        return bindKey(key, kBool) && sqlite3_bind_int64(upsert_, 3, v ? 1 : 0) == SQLITE_OK && write();
    }
    bool setInt(const std::string& key, int32_t v) override {
        std::lock_guard lock(mutex_);
        return bindKey(key, kInt) && sqlite3_bind_int64(upsert_, 3, v) == SQLITE_OK && write();
    }
    bool setFloat(const std::string& key, float v) override {
        std::lock_guard lock(mutex_);
        // Widening to double is exact, so the float reads back bit for bit.
        return bindKey(key, kFloat) && sqlite3_bind_double(upsert_, 3, static_cast<double>(v)) == SQLITE_OK &&
               write();
    }
    bool setString(const std::string& key, const std::string& v) override {
        std::lock_guard lock(mutex_);
        // A blob keeps every byte, embedded NULs and invalid UTF-8 included.
        return bindKey(key, kString) &&
               sqlite3_bind_blob64(upsert_, 3, v.data(), v.size(), SQLITE_TRANSIENT) == SQLITE_OK && write();
    }

private:
    // Leaves select_ on the value's row when the key holds a value of type.
    bool find(const std::string& key, const char* type) {
        if (!db_) return false;
        bool ok = sqlite3_bind_text64(select_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
                      SQLITE_OK &&
                  sqlite3_step(select_) == SQLITE_ROW;
        if (ok) {
            const unsigned char* stored = sqlite3_column_text(select_, 1);
            ok = stored && std::string_view(reinterpret_cast<const char*>(stored)) == type;
        }
        if (!ok) done();
        return ok;
    }
    void done() {
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
    }
    bool bindKey(const std::string& key, const char* type) {
        if (!db_) return false;
        return sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
                   SQLITE_OK &&
               sqlite3_bind_text(upsert_, 2, type, -1, SQLITE_STATIC) == SQLITE_OK;
    }
    // One statement in autocommit mode: its own transaction, synced to disk
    // (synchronous=FULL) before step returns.
    bool write() {
        bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        return ok;
    }

    std::mutex mutex_;
    sqlite3* db_;
    sqlite3_stmt* select_;
    sqlite3_stmt* upsert_;
};

enum class Opened { Ok, Damaged, Unavailable };

struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    void close() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close(db);
        *this = {};
    }
};

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Something at path that SQLite could never open as a file of ours.
bool unreadableFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;  // nothing there yet
    if (!S_ISREG(st.st_mode)) return true;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES || errno == EPERM;
    ::close(fd);
    return false;
}

// Runs a statement to its end. Returns the SQLite code and, for a pragma
// that answers, the first column of its first row.
int run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    bool first = true;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            *firstValue = t ? reinterpret_cast<const char*>(t) : "";
        }
        first = false;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Opened open(const std::string& path, Connection& c) {
    if (unreadableFile(path)) return Opened::Damaged;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        c.close();
        return isDamage(rc) ? Opened::Damaged : Opened::Unavailable;
    }
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
    // Until the file has passed the checks, closing must not checkpoint the
    // log into it: a damaged file is kept exactly as it was found.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // A real read of every page: the header alone does not show truncation.
    std::string verdict;
    rc = run(c.db, "PRAGMA quick_check", &verdict);
    if (rc != SQLITE_OK || verdict != "ok") {
        c.close();
        return rc == SQLITE_OK || isDamage(rc) ? Opened::Damaged : Opened::Unavailable;
    }
    // A table of that name from some other program: not ours to change.
    std::string kvTables;
    rc = run(c.db, "SELECT count(*) FROM sqlite_schema WHERE name = 'kv'", &kvTables);
    if (rc == SQLITE_OK && kvTables != "0") {
        rc = run(c.db, "SELECT key, type, value FROM kv LIMIT 0");
        if ((rc & 0xff) == SQLITE_ERROR) rc = SQLITE_NOTADB;  // its columns are not ours
    }
    if (rc != SQLITE_OK) {
        c.close();
        return isDamage(rc) ? Opened::Damaged : Opened::Unavailable;
    }
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // WAL commits with synchronous=FULL survive power loss and let a reader
    // and a writer proceed together. If WAL cannot be had (a filesystem
    // without shared memory), the rollback journal is just as durable.
    run(c.db, "PRAGMA journal_mode=WAL");
    run(c.db, "PRAGMA synchronous=FULL");
    rc = run(c.db,
             "CREATE TABLE IF NOT EXISTS kv("
             "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID");
    if (rc != SQLITE_OK ||
        sqlite3_prepare_v3(c.db, "SELECT value, type FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &c.select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(c.db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1,
                           SQLITE_PREPARE_PERSISTENT, &c.upsert, nullptr) != SQLITE_OK) {
        bool damaged = isDamage(rc) || isDamage(sqlite3_errcode(c.db));
        c.close();
        return damaged ? Opened::Damaged : Opened::Unavailable;
    }
    return Opened::Ok;
}

}  // namespace

std::shared_ptr<KeyValueStore> openSqliteStore(const std::string& path) {
    Connection c;
    Opened result = open(path, c);
    if (result == Opened::Damaged && !moveStoreAside(path).empty()) result = open(path, c);
    if (result != Opened::Ok) c.close();
    return std::make_shared<SqliteStore>(c.db, c.select, c.upsert);
}

}  // namespace engine::backend
