// The settings store: typed values in one SQLite table, each write durable
// before it returns and safe to call from several threads.
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_backend/backend.h"
#include "sqlite_aside.h"
#include "sqlite_runs.h"

namespace engine::backend {
namespace {

enum class Opened { Ok, Damaged, Unavailable };

// A value's type is stored with it so a read of another type finds nothing.
constexpr const char* kBool = "bool";
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";

// Opening may wait for another process to finish a write: it happens once,
// before the first frame.
constexpr int kOpenBusyTimeoutMs = 5000;
// The thread that opened the store draws the frames: a write it makes gives
// up within this while another process holds the lock, and lands later.
constexpr std::chrono::milliseconds kFrameBusyWait{5};
// Another thread (the reminder worker) may keep trying for this long, but
// lets go of the store between tries so the frames never wait behind it.
constexpr std::chrono::milliseconds kWorkerBusyWait{5000};
// What the last close may wait for a write that could not land before.
constexpr std::chrono::milliseconds kCloseBusyWait{1000};

// The longest value a number's row may hold: anything longer is not one of
// ours, and reading it would load it whole.
constexpr int64_t kNumberMaxBytes = 64;

// A value as it is bound: the store's type name and its column value.
struct Stored {
    const char* type;
    std::variant<int64_t, double, std::string> value;
};

// The one table, as SQLite keeps its text in the schema.
constexpr const char* kTableShape = "kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";

struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* insertRun = nullptr;  // null until the runs table could be made
    void close() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_finalize(insertRun);
        sqlite3_close(db);
        *this = {};
    }
};

Opened open(const std::string& path, Connection& c);

// Makes the runs table if it is not there and prepares the insert; a full
// disk may refuse the table on opening, so it is tried again with each run.
sqlite3_stmt* prepareRunInsert(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_exec(db, (std::string("CREATE TABLE IF NOT EXISTS ") + kRunsTableShape).c_str(), nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, kRunInsert, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

class SqliteStore final : public KeyValueStore, public RunHistory {
public:
    // c.db may be null (the store could not be made): every write is then
    // kept in memory and the store is opened again with the next one.
    SqliteStore(std::string path, Connection c, StoreTroubleHandler onTrouble);
    ~SqliteStore() override {
        std::lock_guard lock(mutex_);
        busyWait_ = kCloseBusyWait;
        if (!db_) reopen();
        flushPending();
        if (!pending_.empty() || !pendingRuns_.empty())
            std::fprintf(stderr, "brindlecap: %zu setting(s) or record(s)%s could not be saved in %s (%s) and are lost\n",
                         pending_.size(),
                         pendingRuns_.empty() ? "" : (" and " + std::to_string(pendingRuns_.size()) + " run(s)").c_str(),
                         path_.c_str(), lastError_.c_str());
        else if (told_)
            std::fprintf(stderr, "brindlecap: the settings and records held back are saved in %s now\n", path_.c_str());
        sqlite3_finalize(select_);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(insertRun_);
        sqlite3_close(db_);
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool getBool(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (const Stored* p = pending(key, kBool)) return std::get<int64_t>(p->value) != 0;
        if (!find(key, kBool, kNumberMaxBytes)) return false;
        bool v = sqlite3_column_int64(select_, 0) != 0;
        done();
        return v;
    }
    int32_t getInt(const std::string& key) override {
        std::lock_guard lock(mutex_);
        sqlite3_int64 v = 0;
        if (const Stored* p = pending(key, kInt)) {
            v = std::get<int64_t>(p->value);
        } else {
            if (!find(key, kInt, kNumberMaxBytes)) return 0;
            v = sqlite3_column_int64(select_, 0);
            done();
        }
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
        return static_cast<int32_t>(v);
    }
    float getFloat(const std::string& key) override {
        std::lock_guard lock(mutex_);
        if (const Stored* p = pending(key, kFloat)) return static_cast<float>(std::get<double>(p->value));
        if (!find(key, kFloat, kNumberMaxBytes)) return 0.0f;
        // SQLite keeps NaN as NULL.
        float v = sqlite3_column_type(select_, 0) == SQLITE_NULL
                      ? std::numeric_limits<float>::quiet_NaN()
                      : static_cast<float>(sqlite3_column_double(select_, 0));
        done();
        return v;
    }
    std::string getString(const std::string& key) override { return getString(key, kDefaultMaxStringBytes); }
    std::string getString(const std::string& key, size_t maxBytes) override {
        std::lock_guard lock(mutex_);
        if (const Stored* p = pending(key, kString)) return std::get<std::string>(p->value);
        if (!find(key, kString, int64_t(std::min<size_t>(maxBytes, INT64_MAX)))) return "";
        const void* bytes = sqlite3_column_blob(select_, 0);
        int size = sqlite3_column_bytes(select_, 0);
        std::string v = bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
        done();
        return v;
    }

    bool setBool(const std::string& key, bool v) override { return put(key, {kBool, int64_t{v ? 1 : 0}}); }
    bool setInt(const std::string& key, int32_t v) override { return put(key, {kInt, int64_t{v}}); }
    // Widening to double is exact, so the float reads back bit for bit.
    bool setFloat(const std::string& key, float v) override { return put(key, {kFloat, static_cast<double>(v)}); }
    // A blob keeps every byte, embedded NULs and invalid UTF-8 included.
    bool setString(const std::string& key, const std::string& v) override { return put(key, {kString, v}); }

    // One run, one transaction of its own, kept and retried as a setting is.
    // The runs are only ever added to: no row is changed or removed, a later
    // version's included.
    bool append(const RunRecord& run) override {
        if (const std::string why = unkeepableRun(run); !why.empty()) {
            std::fprintf(stderr, "brindlecap: a run cannot be kept in the history (%s is out of range)\n", why.c_str());
            return false;
        }
        return save([&] { return writeRun(run); }, [&] { pendingRuns_.push_back(run); }, [] { return false; });
    }

    std::vector<RunRecord> runs() override {
        std::lock_guard lock(mutex_);
        std::vector<RunRecord> all;
        if (db_) {
            busyWait_ = kFrameBusyWait;
            readRuns(db_, path_, all, &toldRows_);
        }
        if (!pendingRuns_.empty()) {
            all.insert(all.end(), pendingRuns_.begin(), pendingRuns_.end());
            std::stable_sort(all.begin(), all.end(),
                             [](const RunRecord& a, const RunRecord& b) { return a.endedAt < b.endedAt; });
        }
        return all;
    }

private:
    // Refused: a run the table will not take (a later version's constraint);
    // kept back it would hold up every later save.
    enum class Wrote { Done, Busy, Failed, Refused };

    bool put(const std::string& key, Stored value) {
        return save([&] {
            Wrote wrote = write(key, value);
            if (wrote == Wrote::Done) pending_.erase(key);
            return wrote;
        }, [&] { pending_.insert_or_assign(key, std::move(value)); },
                    [&] { return pending_.count(key) != 0; });
    }

    // Another process holds the lock: wait in short sleeps up to busyWait_.
    static int onBusy(void* self, int tries) {
        auto* store = static_cast<SqliteStore*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (tries == 0) store->busySince_ = now;
        if (now - store->busySince_ >= store->busyWait_) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 1;
    }

    // A write that did not land (another process's lock, a full disk, a
    // store that could not be made) is kept (the latest per key, every run),
    // read back in its place, and tried again with the next write and at
    // close. A failure, unlike a lock, is said once until the writes land again.
    template <class Write, class Keep, class Kept>
    bool save(Write write, Keep keep, Kept keptBefore) {
        const bool frameThread = std::this_thread::get_id() == frameThread_;
        const auto deadline = std::chrono::steady_clock::now() + kWorkerBusyWait;
        for (;;) {
            bool tell = false;
            {
                std::lock_guard lock(mutex_);
                busyWait_ = kFrameBusyWait;
                if (!db_) reopen();
                Wrote wrote = db_ ? flushPending() : Wrote::Failed;
                if (wrote == Wrote::Done) wrote = write();
                if (wrote == Wrote::Done) {
                    if (told_) {
                        told_ = false;
                        std::fprintf(stderr, "brindlecap: the settings and records held back are saved in %s now\n",
                                     path_.c_str());
                    }
                    return true;
                }
                if (wrote == Wrote::Refused) return false;
                bool kept = false;
                if (wrote == Wrote::Failed || frameThread || std::chrono::steady_clock::now() >= deadline) {
                    keep();
                    kept = true;
                    if (wrote == Wrote::Failed && !told_) {
                        told_ = tell = true;
                        std::fprintf(stderr,
                                     "brindlecap: cannot save in %s (%s); the game keeps what it could not save "
                                     "and tries again with the next save and at quit\n",
                                     path_.c_str(), lastError_.c_str());
                    }
                }
                if (wrote == Wrote::Failed || kept || keptBefore()) {
                    if (tell && onTrouble_) onTrouble_(StoreTrouble::NotSaved);
                    return false;
                }
            }
            std::this_thread::sleep_for(kFrameBusyWait);
        }
    }

    // The store could not be opened before: try again (caller holds mutex_).
    void reopen() {
        Connection c;
        if (open(path_, c) != Opened::Ok) return;
        adopt(c);
    }
    void adopt(Connection& c);

    // Caller holds mutex_. Stops at the first value that does not land,
    // keeping it and every one after it.
    Wrote flushPending() {
        while (db_ && !pending_.empty()) {
            auto it = pending_.begin();
            Wrote wrote = write(it->first, it->second);
            if (wrote != Wrote::Done) return wrote;
            pending_.erase(it);
        }
        while (db_ && !pendingRuns_.empty()) {
            Wrote wrote = writeRun(pendingRuns_.front());
            if (wrote != Wrote::Done && wrote != Wrote::Refused) return wrote;
            pendingRuns_.erase(pendingRuns_.begin());
        }
        return Wrote::Done;
    }

    const Stored* pending(const std::string& key, const char* type) const {
        auto it = pending_.find(key);
        if (it == pending_.end()) return nullptr;
        return std::string_view(it->second.type) == type ? &it->second : nullptr;
    }

    // Leaves select_ on the value's row when the key holds a value of type
    // no longer than maxBytes. A longer one is judged by its length alone,
    // before any of it is read, and read as absent (said once per key).
    bool find(const std::string& key, const char* type, int64_t maxBytes) {
        if (!db_ || pending_.count(key)) return false;
        busyWait_ = kFrameBusyWait;
        bool ok = sqlite3_bind_text64(select_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
                      SQLITE_OK &&
                  sqlite3_bind_int64(select_, 2, maxBytes) == SQLITE_OK && sqlite3_step(select_) == SQLITE_ROW;
        if (ok) {
            const unsigned char* stored = sqlite3_column_text(select_, 1);
            ok = stored && std::string_view(reinterpret_cast<const char*>(stored)) == type;
        }
        if (ok && sqlite3_column_int(select_, 2) != 0) {
            ok = false;
            if (tooLong_.insert(key).second)
                std::fprintf(stderr,
                             "brindlecap: %s: the value of %s is %lld bytes, longer than any such value can be; "
                             "using the default\n",
                             path_.c_str(), key.c_str(), static_cast<long long>(sqlite3_column_int64(select_, 3)));
        }
        if (!ok) done();
        return ok;
    }
    void done() {
        sqlite3_reset(select_);
        sqlite3_clear_bindings(select_);
    }
    // One statement in autocommit mode: its own transaction, synced to disk
    // (synchronous=FULL) before step returns.
    Wrote write(const std::string& key, const Stored& v) {
        bool bound =
            sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK &&
            sqlite3_bind_text(upsert_, 2, v.type, -1, SQLITE_STATIC) == SQLITE_OK;
        if (bound) {
            if (auto* i = std::get_if<int64_t>(&v.value)) bound = sqlite3_bind_int64(upsert_, 3, *i) == SQLITE_OK;
            else if (auto* d = std::get_if<double>(&v.value)) bound = sqlite3_bind_double(upsert_, 3, *d) == SQLITE_OK;
            else {
                const auto& bytes = std::get<std::string>(v.value);
                bound = sqlite3_bind_blob64(upsert_, 3, bytes.data(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
            }
        }
        int rc = bound ? sqlite3_step(upsert_) : SQLITE_MISUSE;
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        return verdict(rc);
    }
    Wrote writeRun(const RunRecord& run) {
        if (!insertRun_) insertRun_ = prepareRunInsert(db_);
        if (!insertRun_) return verdict(sqlite3_errcode(db_));
        int rc = bindRun(insertRun_, run) ? sqlite3_step(insertRun_) : SQLITE_MISUSE;
        sqlite3_reset(insertRun_);
        sqlite3_clear_bindings(insertRun_);
        if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            std::fprintf(stderr, "brindlecap: %s: the history refuses a run (%s); it is not kept\n", path_.c_str(),
                         sqlite3_errmsg(db_));
            return Wrote::Refused;
        }
        return verdict(rc);
    }
    Wrote verdict(int rc) {
        if (rc == SQLITE_DONE) return Wrote::Done;
        // A refused table leaves SQLITE_OK behind as the last code.
        if (rc == SQLITE_OK) rc = SQLITE_ERROR;
        lastError_ = sqlite3_errstr(rc);
        const int primary = rc & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Wrote::Busy : Wrote::Failed;
    }

    std::mutex mutex_;
    const std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* insertRun_ = nullptr;
    const std::thread::id frameThread_;
    const StoreTroubleHandler onTrouble_;
    std::map<std::string, Stored> pending_;
    std::vector<RunRecord> pendingRuns_;
    std::set<int64_t> toldRows_;
    std::set<std::string> tooLong_;
    std::string lastError_ = "it could not be created";
    bool told_ = false;
    std::chrono::milliseconds busyWait_ = kFrameBusyWait;
    std::chrono::steady_clock::time_point busySince_;
};

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Something at path that SQLite could never open as a file of ours. A file
// the user may not open is not judged here (see accessProblem).
bool unreadableFile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;  // nothing there yet
    return !S_ISREG(st.st_mode);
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
    if (!storeAccessProblem(path).empty()) return Opened::Unavailable;
    if (unreadableFile(path)) return Opened::Damaged;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        c.close();
        return isDamage(rc) ? Opened::Damaged : Opened::Unavailable;
    }
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, kOpenBusyTimeoutMs);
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
    // Anything in the schema but the table exactly as this store makes it (a
    // view, other columns or keys, an index or trigger, another table) is
    // some other program's: not ours to change, and writes into it could add
    // rows or fail for good. A log left from another database replays its
    // pages into this file and shows here too.
    // The runs table is ours in any shape that has its columns, with any
    // index a later version may add to it.
    std::string foreign;
    const std::string others =
        std::string("SELECT count(*) FROM sqlite_schema WHERE NOT (type = 'table' AND name = 'kv' AND sql = 'CREATE TABLE ") +
        kTableShape + "') AND NOT (type = 'table' AND name = 'runs') AND NOT (type = 'index' AND tbl_name = 'runs')";
    rc = run(c.db, others.c_str(), &foreign);
    if (rc == SQLITE_OK && foreign != "0") rc = SQLITE_NOTADB;
    if (rc == SQLITE_OK && runsTableProblem(c.db, &rc) == RunsTable::Foreign && rc == SQLITE_OK) rc = SQLITE_NOTADB;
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
    rc = run(c.db, (std::string("CREATE TABLE IF NOT EXISTS ") + kTableShape).c_str());
    if (rc != SQLITE_OK ||
        // length() of a blob comes from the row's header, so a value too
        // long is measured without being read. The key is matched by a scan
        // (a few rows): a lookup through the key's index loads every row
        // it compares against whole, however long.
        sqlite3_prepare_v3(c.db,
                           "SELECT CASE WHEN typeof(value) IN ('integer', 'real', 'null') OR length(value) <= ?2 "
                           "THEN value END, type, typeof(value) IN ('text', 'blob') AND length(value) > ?2, "
                           "length(value) FROM kv WHERE +key = ?1",
                           -1, SQLITE_PREPARE_PERSISTENT, &c.select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(c.db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1,
                           SQLITE_PREPARE_PERSISTENT, &c.upsert, nullptr) != SQLITE_OK) {
        bool damaged = isDamage(rc) || isDamage(sqlite3_errcode(c.db));
        c.close();
        return damaged ? Opened::Damaged : Opened::Unavailable;
    }
    // A store of an earlier version gains the table here, its records kept.
    c.insertRun = prepareRunInsert(c.db);
    return Opened::Ok;
}

SqliteStore::SqliteStore(std::string path, Connection c, StoreTroubleHandler onTrouble)
    : path_(std::move(path)), frameThread_(std::this_thread::get_id()), onTrouble_(std::move(onTrouble)) {
    // A store that could not be made has said so already.
    told_ = c.db == nullptr;
    adopt(c);
}

void SqliteStore::adopt(Connection& c) {
    db_ = c.db;
    select_ = c.select;
    upsert_ = c.upsert;
    insertRun_ = c.insertRun;
    c = {};
    if (db_) sqlite3_busy_handler(db_, &SqliteStore::onBusy, this);
}

}  // namespace

std::string storeAccessProblem(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        struct stat st;
        if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        if (errno == EACCES || errno == EPERM) return file + ": permission denied";
    }
    return "";
}

std::string storePathProblem(const std::string& path) {
    // SQLite's own limit on a file's full name, its logs' suffixes included.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::error_code ec;
    const std::string full = std::filesystem::absolute(path, ec).string();
    const size_t longest = full.size() + std::strlen("-journal");
    if (vfs && longest >= size_t(vfs->mxPathname))
        return "its full path is " + std::to_string(full.size()) + " characters long, and the settings store takes at most " +
               std::to_string(vfs->mxPathname - 1 - std::strlen("-journal"));
    return "";
}

std::shared_ptr<RunHistory> storeRunHistory(const std::shared_ptr<KeyValueStore>& store) {
    return std::dynamic_pointer_cast<SqliteStore>(store);
}

StoredRuns readStoredRuns(const std::string& path) {
    StoredRuns result;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return result;
    if (auto why = storeAccessProblem(path); !why.empty()) {
        result.problem = why;
        return result;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
        const RunsTable table = runsTableProblem(db, &rc);
        if (table == RunsTable::Foreign && rc == SQLITE_OK) result.problem = path + ": its runs table is not the game's";
        else if (table == RunsTable::Ours) rc = readRuns(db, path, result.runs, nullptr);
    }
    if (rc != SQLITE_OK && result.problem.empty()) {
        result.problem = path + ": " + (isDamage(rc) ? "damaged or not the game's" : sqlite3_errstr(rc));
        result.runs.clear();
    }
    sqlite3_close(db);
    return result;
}

std::shared_ptr<KeyValueStore> openSqliteStore(const std::string& path, StoreTroubleHandler onTrouble) {
    Connection c;
    Opened result = open(path, c);
    if (result == Opened::Damaged) {
        const std::string aside = moveStoreAside(path);
        if (!aside.empty()) {
            std::fprintf(stderr, "brindlecap: %s was damaged or not the game's; kept as %s, starting afresh\n",
                         path.c_str(), aside.c_str());
            result = open(path, c);
        }
    }
    if (result != Opened::Ok) {
        c.close();
        std::fprintf(stderr,
                     "brindlecap: cannot make the settings store %s; the game keeps what it saves in memory and "
                     "tries again with each save\n",
                     path.c_str());
        if (onTrouble) onTrouble(StoreTrouble::CannotCreate);
    }
    return std::make_shared<SqliteStore>(path, c, std::move(onTrouble));
}

}  // namespace engine::backend
