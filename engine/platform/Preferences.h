#pragma once
// The key-value preference store: string, integer and float values under
// text keys, kept in memory and written to an SQLite database on Save().
// One Save() is one transaction over every key changed since the last one
// (WAL journal), so a crash never leaves a half-written save.
//
// Provides: typed get/set/delete, HasKey, Save (flush), DeleteAll, a
// recovery path for a corrupted or unreadable database (the bad file is
// renamed aside, never deleted, and the store starts empty).
// Does not: scramble values (the game's save layer does), or share a
// database between processes.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace eng {

class Preferences {
public:
    using Value = std::variant<int, float, std::string>;

    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The store the game uses. Starts as an in-memory store with no file.
    static Preferences& Get();

    // Opens (or creates) the database file and loads every value into
    // memory, replacing what the store held before. An unreadable or corrupted file is logged, renamed to
    // "<path>.corrupt-<n>" and replaced by a fresh database. Returns false
    // only when no database could be opened at all (the store then stays
    // in memory only).
    bool Open(const std::string& path);
    void Close();                                  // flushes first
    const std::string& Path() const { return path_; }
    // Where the last bad file was moved by Open (empty when none).
    const std::string& QuarantinedPath() const { return quarantined_; }

    bool HasKey(const std::string& key) const;
    // A key stored with another type reads as the default, as on the phone.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    std::optional<Value> GetRaw(const std::string& key) const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every changed key in one transaction. Returns false (and logs)
    // when the write failed; the changes stay pending for the next Save.
    bool Save();

    // A value kept beside the preferences but outside them: DeleteAll does
    // not touch it (the device identifier lives here).
    std::string GetDeviceValue(const std::string& key) const;
    void SetDeviceValue(const std::string& key, const std::string& value);

private:
    // Corrupt: the file is there but is not a usable database (quarantine it).
    // Failed: the file could not be opened for another reason (leave it alone).
    enum class OpenResult { Ok, Corrupt, Failed };
    OpenResult OpenFile(const std::string& path, std::string& why);
    bool Quarantine(const std::string& path);
    void Set(const std::string& key, Value value);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string quarantined_;
    std::map<std::string, Value> values_;
    std::set<std::string> dirty_;      // keys written or deleted since the last Save
    bool clearAll_ = false;            // DeleteAll pending
    std::map<std::string, std::string> device_;
};

}  // namespace eng
