/*
 * Keeps typed values in memory and mirrors them to an SQLite file. Open() reads both tables into
 * maps, and the getters and setters then work on the maps, with a set or delete noting its key in
 * dirty_. Save() writes those keys, and a pending delete-all, in one transaction and forgets them
 * only once the commit succeeded. Device values skip this path: they have their own table and are
 * written as soon as they are set. With no database open the same calls work purely in memory.
 */
#include "engine/platform/Preferences.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Stored in prefs.type; the numbers are on disk, never renumber them.
enum StoredType { kInt = 0, kFloat = 1, kString = 2 };

// Owns one prepared statement for the length of a scope.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Prepare(sqlite3* db, const char* sql) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }

    // Binds by length, so text with embedded NULs goes in whole.
    void BindText(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may die before the step.
        // data() is not null even for an empty string, so empty text is stored as empty text and
        // not as NULL, which the NOT NULL columns would refuse.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // Resetting alone keeps the old bindings. Without the clear, an integer saved after a string
    // would carry that string along in its svalue column.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    // The text has to be fetched before its length: sqlite3_column_bytes() then counts the bytes
    // of that same UTF-8 form. A NULL column comes back as an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

bool IsCorruption(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs a statement that returns at most one interesting row and hands back
// its first column as text.
int QueryText(sqlite3* db, const char* sql, std::string& result) {
    Statement stmt;
    int rc = stmt.Prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        result = ColumnText(stmt.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Autocommit is off just while a transaction is open. SQLite ends the transaction itself on some
// errors, such as a full disk, and a ROLLBACK after that would be an error of its own.
void RollbackIfOpen(sqlite3* db) {
    if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The journal files that belong to a database. A stale WAL left next to a
// fresh database would be replayed into it, so they move with the bad file.
const char* const kSidecars[] = {"-wal", "-shm", "-journal"};

}  // namespace

Preferences::Preferences() = default;

Preferences::~Preferences() { Close(); }

Preferences& Preferences::Get() {
    // Make sure the log's own statics outlive this one: Close() at exit may
    // still have to report a failed save.
    static const bool logReady = [] {
        Log::SetSink(Log::SetSink(nullptr));
        return true;
    }();
    (void)logReady;
    static Preferences instance;
    return instance;
}

bool Preferences::Open(const std::string& path) {
    // The old store is flushed to its own file before its state is dropped; clearing first would
    // lose the unsaved changes.
    Close();
    values_.clear();
    device_.clear();
    dirty_.clear();
    clearAll_ = false;
    quarantined_.clear();

    // The data directory may not exist yet on a first launch.
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
    }

    std::string why;
    OpenResult result = OpenFile(path, why);
    if (result == OpenResult::Corrupt) {
        // Only a corrupt file is moved aside and tried again, once. A file that merely failed to
        // open, for example because it is read-only, is left where it is.
        if (!Quarantine(path)) {
            Log::Error("preferences: ", path, " is not a readable database (", why,
                       ") and could not be moved aside; keeping preferences in memory only");
            return false;
        }
        Log::Error("preferences: ", path, " is not a readable database (", why, "); moved it to ",
                   quarantined_, " and starting with empty preferences");
        result = OpenFile(path, why);
        if (result != OpenResult::Ok) {
            Log::Error("preferences: could not create a new database at ", path, " (", why,
                       "); keeping preferences in memory only");
            return false;
        }
    } else if (result == OpenResult::Failed) {
        Log::Error("preferences: could not open ", path, " (", why, "); keeping preferences in memory only");
        return false;
    }
    path_ = path;
    return true;
}

Preferences::OpenResult Preferences::OpenFile(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Reads the message before closing, since it belongs to the connection. db can be non-null
    // even after a failed open and must then be closed. sqlite3_close_v2() allows for a Statement
    // that is still alive: the connection lingers until that one is finalized.
    auto fail = [&](int code, const std::string& what) {
        why = what.empty() ? std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)) : what;
        if (db) sqlite3_close_v2(db);
        return IsCorruption(code) ? OpenResult::Corrupt : OpenResult::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc, "");
    sqlite3_extended_result_codes(db, 1);
    // A second store reading the same file must wait for a save, not fail.
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
    // Until the file has passed the checks nothing may be written to it or
    // its WAL: a bad file is kept as it was found. (The last close of a WAL
    // database checkpoints and deletes the WAL unless told not to.)
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The first read of the header: garbage fails here with "file is not a database".
    std::string text;
    rc = QueryText(db, "PRAGMA quick_check", text);
    if (rc != SQLITE_OK) return fail(rc, "");
    if (text != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + text);

    // A table of ours with other columns is someone else's file.
    struct Expected { const char* table; const char* info; std::vector<const char*> columns; };
    const Expected expected[] = {
        {"prefs", "PRAGMA table_info(prefs)", {"key", "type", "ivalue", "fvalue", "svalue"}},
        {"device", "PRAGMA table_info(device)", {"key", "value"}},
    };
    for (const Expected& e : expected) {
        Statement info;
        rc = info.Prepare(db, e.info);
        if (rc != SQLITE_OK) return fail(rc, "");
        std::set<std::string> columns;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) columns.insert(ColumnText(info.get(), 1));
        if (rc != SQLITE_DONE) return fail(rc, "");
        if (columns.empty()) continue;   // created below
        for (const char* column : e.columns) {
            if (!columns.count(column)) {
                return fail(SQLITE_CORRUPT, std::string("table ") + e.table + " has no column " + column);
            }
        }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    rc = QueryText(db, "PRAGMA journal_mode=WAL", text);
    if (rc != SQLITE_OK) return fail(rc, "");
    if (text != "wal") Log::Warning("preferences: ", path, " could not use a WAL journal (", text, ")");
    // In WAL mode FULL syncs the log at each commit, so a finished save is on disk before Save()
    // returns.
    rc = Exec(db, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return fail(rc, "");

    rc = Exec(db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
              " ivalue INTEGER, fvalue REAL, svalue TEXT);"
              "CREATE TABLE IF NOT EXISTS device(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);");
    if (rc != SQLITE_OK) return fail(rc, "");

    // Rows are collected in locals and moved into the members at the very end, so a failure
    // halfway leaves the store as it was.
    std::map<std::string, Value> values;
    std::map<std::string, std::string> device;
    Statement select;
    rc = select.Prepare(db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs");
    if (rc != SQLITE_OK) return fail(rc, "");
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        std::string key = ColumnText(row, 0);
        const int type = sqlite3_column_int(row, 1);
        if (type == kInt) {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            // Read as 64 bits so that a value such as 3000000000 is noticed instead of being cut
            // to an int. The skipped row stays in the file until its key is written or deleted by
            // a later Save().
            if (v < INT_MIN || v > INT_MAX) {
                Log::Warning("preferences: ", path, ": integer \"", key, "\" is out of range, ignored");
                continue;
            }
            values[key] = static_cast<int>(v);
        } else if (type == kFloat) {
            values[key] = static_cast<float>(sqlite3_column_double(row, 3));
        } else if (type == kString) {
            values[key] = ColumnText(row, 4);
        } else {
            Log::Warning("preferences: ", path, ": \"", key, "\" has unknown type ", type, ", ignored");
        }
    }
    // The loop also ends on an error; a partly read table must not pass for a whole one, or the
    // missing keys would read as defaults.
    if (rc != SQLITE_DONE) return fail(rc, "");

    Statement selectDevice;
    rc = selectDevice.Prepare(db, "SELECT key, value FROM device");
    if (rc != SQLITE_OK) return fail(rc, "");
    while ((rc = sqlite3_step(selectDevice.get())) == SQLITE_ROW) {
        device[ColumnText(selectDevice.get(), 0)] = ColumnText(selectDevice.get(), 1);
    }
    if (rc != SQLITE_DONE) return fail(rc, "");

    db_ = db;
    values_ = std::move(values);
    device_ = std::move(device);
    return OpenResult::Ok;
}

bool Preferences::Quarantine(const std::string& path) {
    std::string target;
    // Finds the first n for which neither the database name nor a journal name is in use, because
    // a rename may replace an existing file. With "p.corrupt-1-wal" present, even without
    // "p.corrupt-1", the target becomes "p.corrupt-2".
    for (int n = 1;; ++n) {
        target = path + ".corrupt-" + std::to_string(n);
        bool taken = Exists(target);
        for (const char* suffix : kSidecars) taken = taken || Exists(target + suffix);
        if (!taken) break;
    }
    std::error_code ec;
    // The database goes first: if it cannot be moved, nothing has been. The suffixes are then
    // added to the new name, so SQLite still finds the journals beside the moved file.
    fs::rename(path, target, ec);
    if (ec) return false;
    for (const char* suffix : kSidecars) {
        if (!Exists(path + suffix)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        if (ec) {
            Log::Error("preferences: could not move ", path, suffix, " to ", target, suffix, " (",
                       ec.message(), ")");
            return false;
        }
    }
    quarantined_ = target;
    return true;
}

void Preferences::Close() {
    if (!db_) return;
    // values_ is kept, so reads go on working after the close. path_ is cleared after Save(),
    // whose error message names it.
    Save();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
}

bool Preferences::HasKey(const std::string& key) const { return values_.count(key) != 0; }

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

std::optional<Preferences::Value> Preferences::GetRaw(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// dirty_ holds names, not values: setting a key to 1 and then to 2 leaves one entry, and Save()
// writes the 2.
void Preferences::Set(const std::string& key, Value value) {
    values_[key] = std::move(value);
    dirty_.insert(key);
}

void Preferences::SetInt(const std::string& key, int value) { Set(key, value); }
void Preferences::SetFloat(const std::string& key, float value) { Set(key, value); }
void Preferences::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void Preferences::DeleteKey(const std::string& key) {
    values_.erase(key);
    // The key stays in dirty_ while it is gone from values_; that combination is what tells Save()
    // to delete the row.
    dirty_.insert(key);
}

void Preferences::DeleteAll() {
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

bool Preferences::Save() {
    if (!db_) {
        // Nothing to write to; the values simply live in memory.
        dirty_.clear();
        clearAll_ = false;
        return true;
    }
    if (dirty_.empty() && !clearAll_) return true;

    // The message is taken before the rollback, which would replace it. dirty_ and clearAll_ are
    // left alone, so the next Save() repeats the whole set.
    auto fail = [&](const char* step) {
        Log::Error("preferences: could not save ", dirty_.size(), " changed keys to ", path_, " (", step, ": ",
                   sqlite3_errmsg(db_), "); they stay pending");
        RollbackIfOpen(db_);
        return false;
    };

    // IMMEDIATE takes the write lock at once, so waiting for another connection happens here,
    // before anything is written.
    if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return fail("begin");
    // Has to come before the keys: after DeleteAll() and SetInt("b", 2) the table is emptied and
    // then gets b back; the other way round b would be lost.
    if (clearAll_ && Exec(db_, "DELETE FROM prefs") != SQLITE_OK) return fail("delete all");

    Statement upsert, remove;
    if (upsert.Prepare(db_, "INSERT OR REPLACE INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?, ?, ?, ?, ?)") !=
        SQLITE_OK)
        return fail("prepare");
    if (remove.Prepare(db_, "DELETE FROM prefs WHERE key = ?") != SQLITE_OK) return fail("prepare");

    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        Statement& stmt = it == values_.end() ? remove : upsert;
        stmt.Reset();
        stmt.BindText(1, key);
        if (it != values_.end()) {
            sqlite3_stmt* s = upsert.get();
            // Columns not bound here stay NULL after the Reset(), so a row carries one value, in
            // the column its type calls for.
            if (const int* i = std::get_if<int>(&it->second)) {
                sqlite3_bind_int(s, 2, kInt);
                sqlite3_bind_int64(s, 3, *i);
            } else if (const float* f = std::get_if<float>(&it->second)) {
                sqlite3_bind_int(s, 2, kFloat);
                sqlite3_bind_double(s, 4, static_cast<double>(*f));
            } else {
                sqlite3_bind_int(s, 2, kString);
                upsert.BindText(5, std::get<std::string>(it->second));
            }
        }
        if (sqlite3_step(stmt.get()) != SQLITE_DONE) return fail("write");
    }
    if (Exec(db_, "COMMIT") != SQLITE_OK) return fail("commit");

    dirty_.clear();
    clearAll_ = false;
    return true;
}

std::string Preferences::GetDeviceValue(const std::string& key) const {
    auto it = device_.find(key);
    return it == device_.end() ? std::string() : it->second;
}

void Preferences::SetDeviceValue(const std::string& key, const std::string& value) {
    // Memory is updated first and keeps the value even when the write fails. Device keys are not
    // in dirty_, so Save() does not write them.
    device_[key] = value;
    if (!db_) return;
    // Written at once and on its own: the device identifier must not wait
    // for, or be rolled back with, the next preference save.
    Statement stmt;
    bool ok = Exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK &&
              stmt.Prepare(db_, "INSERT OR REPLACE INTO device(key, value) VALUES(?, ?)") == SQLITE_OK;
    if (ok) {
        stmt.BindText(1, key);
        stmt.BindText(2, value);
        ok = sqlite3_step(stmt.get()) == SQLITE_DONE && Exec(db_, "COMMIT") == SQLITE_OK;
    }
    if (!ok) {
        Log::Error("preferences: could not save device value \"", key, "\" to ", path_, " (", sqlite3_errmsg(db_),
                   ")");
        RollbackIfOpen(db_);
    }
}

}  // namespace eng
