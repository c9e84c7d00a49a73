/*
 * Exercises the preference store through its public calls and checks the outcome from outside: by
 * opening the same path in a second Preferences, by comparing file bytes, or by running SQL over a
 * separate connection. Values set on a store stay pending until Save, Close or the destructor
 * writes them, while device values go to disk at once. Tests that spoil the file expect it to be
 * moved to a numbered name and an empty store opened in its place. Tests that need a file work in
 * a TempDir, and expected errors are counted by a LogCapture, which must be alive before the call
 * under test.
 */
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;
using eng::Preferences;

namespace {

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    // Joins the process id, a counter and the test name, so parallel test processes and several
    // directories within one test stay apart. The corruption test relies on the counter: it makes
    // one TempDir per row under the same process id and test name.
    TempDir() {
        static std::atomic<int> counter{0};
        // Google Test returns null here when no test is running, hence the "x" further down.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("quorvex-prefs-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                 (info ? info->name() : "x"));
        // Process ids are reused, so a directory left by a killed run could have this very name;
        // its old files must not leak into the test.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload taking an error_code does not throw on a failed removal; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Only builds the path. The file is not created, so Open is tested on a missing file unless
    // the test writes one first.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    // The installed sink holds this pointer, so the object has to stay where it is until the
    // destructor puts the earlier sink back.
    LogCapture() {
        previous_ = eng::Log::SetSink([this](eng::LogLevel level, std::string_view line) {
            // Lines below Error are dropped, so tests can count errors exactly. The line is a
            // view, so emplace_back makes a string of its own from it.
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
    }
    // Restoring the earlier sink lets captures follow one another or nest, provided they end in
    // reverse order of creation.
    ~LogCapture() { eng::Log::SetSink(std::move(previous_)); }
    std::vector<std::string> errors;

private:
    eng::Log::Sink previous_;
};

// A missing file reads as an empty string rather than an error, so a comparison with non-empty
// expected bytes also proves that the file exists.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares file contents without dumping kilobytes of bytes on failure.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "contents differ (" << actual.size() << " bytes, expected "
                                         << expected.size() << ")";
}

// Fills the string from a linear congruential generator, so a seed gives the same bytes on every
// run. The unsigned product wraps by definition. Seed 1 gives x = 0x41C67EA6 first, and the shift
// by 16 leaves 0xC6 as the first byte.
std::string Garbage(unsigned seed, size_t size) {
    std::string bytes(size, '\0');
    unsigned x = seed;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

// Runs SQL on the file through a connection of its own, beside the store.
void RawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // rc is checked, so a refused statement does not leave a second connection holding the file.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Returns the first column of the first row as text, or "" when opening, preparing or stepping
// does not produce a row. Numbers arrive as text as well, so a count of two is compared with "2".
std::string RawQueryText(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string result;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        // SQLite owns this text and drops it on finalize, so it has to be copied into result
        // first.
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Both calls accept a null pointer and do nothing, which covers the paths where an earlier
    // step failed.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

}  // namespace

TEST(Preferences, EveryTypeSurvivesCloseAndReopen) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    // The explicit length keeps the NUL and the b; built from the literal alone the string would
    // stop at "a".
    const std::string withNul("a\0b", 3);
    // Quotes of both kinds, a semicolon and a comment mark would break any statement that had the
    // key pasted into its text.
    const std::string awkwardKey = "it's \"quoted\"; DROP TABLE prefs; --";
    {
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(path));
        EXPECT_EQ(prefs.Path(), path);
        prefs.SetInt("SaveTotalUseGame", 7);
        // The two ends of the int range show that nothing on the way to disk narrows the value or
        // loses its sign.
        prefs.SetInt("min", INT_MIN);
        prefs.SetInt("max", INT_MAX);
        // 0.1f has no exact binary form, so a trip through rounded decimal text could come back as
        // a neighbouring float.
        prefs.SetFloat("Starting_Bar_Value", 0.1f);
        prefs.SetFloat("negative", -1234.5678f);
        prefs.SetString("MissionState", "1;0;2");
        prefs.SetString("empty", "");
        prefs.SetString("nul", withNul);
        // Holds UTF-8 sequences of two and three bytes, which must come back unchanged.
        prefs.SetString("unicode", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
        prefs.SetString(awkwardKey, "x'y");
        ASSERT_TRUE(prefs.Save());
        prefs.SetInt("closedWithoutSave", 3);   // Close flushes
        prefs.Close();
        EXPECT_EQ(prefs.Path(), "");
    }
    {
        Preferences prefs;   // the destructor flushes as well
        ASSERT_TRUE(prefs.Open(path));
        prefs.SetInt("destroyedWithoutSave", 4);
    }
    // The third store reads what the first wrote by Save and Close and what the second left to its
    // destructor. Nothing can come from memory, as both earlier objects are gone.
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_EQ(prefs.GetRaw("SaveTotalUseGame"), Preferences::Value(7));
    EXPECT_EQ(prefs.GetRaw("min"), Preferences::Value(INT_MIN));
    EXPECT_EQ(prefs.GetRaw("max"), Preferences::Value(INT_MAX));
    EXPECT_EQ(prefs.GetRaw("Starting_Bar_Value"), Preferences::Value(0.1f));   // bit for bit
    EXPECT_EQ(prefs.GetRaw("negative"), Preferences::Value(-1234.5678f));
    EXPECT_EQ(prefs.GetRaw("MissionState"), Preferences::Value(std::string("1;0;2")));
    EXPECT_EQ(prefs.GetRaw("empty"), Preferences::Value(std::string()));
    // A key holding an empty string counts as present, unlike neverSet below.
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("nul"), withNul);
    EXPECT_EQ(prefs.GetString("unicode"), "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(prefs.GetString(awkwardKey), "x'y");
    EXPECT_EQ(prefs.GetInt("closedWithoutSave"), 3);
    EXPECT_EQ(prefs.GetInt("destroyedWithoutSave"), 4);
    EXPECT_FALSE(prefs.HasKey("neverSet"));
    EXPECT_EQ(prefs.QuarantinedPath(), "");
}

TEST(Preferences, UnsavedChangesAreNotOnDisk) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    Preferences game;
    ASSERT_TRUE(game.Open(path));
    game.SetInt("TotalGems", 10);
    ASSERT_TRUE(game.Save());

    game.SetInt("TotalGems", 25);
    game.SetString("MissionState", "new");
    // Set, delete and set again on one key must collapse to the last step: the next Save has to
    // leave 30, not 10, 25 or a missing row.
    game.DeleteKey("TotalGems");
    game.SetInt("TotalGems", 30);
    {
        // What a restart after a crash right now would find.
        Preferences afterCrash;
        // The first store is still open with its changes pending, so this second one sees only
        // what was committed: the 10 from the first Save.
        ASSERT_TRUE(afterCrash.Open(path));
        EXPECT_EQ(afterCrash.GetInt("TotalGems"), 10);
        EXPECT_FALSE(afterCrash.HasKey("MissionState"));
    }
    ASSERT_TRUE(game.Save());
    {
        // Saved but not closed: the data is in the WAL, which a restart reads.
        Preferences afterCrash;
        ASSERT_TRUE(afterCrash.Open(path));
        EXPECT_EQ(afterCrash.GetInt("TotalGems"), 30);
        EXPECT_EQ(afterCrash.GetString("MissionState"), "new");
    }
}

TEST(Preferences, UsesWriteAheadLogAndBoundParameters) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    // Pasted into SQL text, this key would close the literal and run the DELETE. As a bound
    // parameter it is a plain key, so the count below is 2.
    prefs.SetString("k'); DELETE FROM prefs; --", "v");
    prefs.SetInt("other", 1);
    ASSERT_TRUE(prefs.Save());
    // Write-ahead mode is recorded in the database file, so a separate connection can see that the
    // store switched it on.
    EXPECT_EQ(RawQueryText(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(RawQueryText(path, "SELECT count(*) FROM prefs"), "2");
}

TEST(Preferences, FailedSaveWritesNothingAndKeepsChangesPending) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetInt("a1", 1);
    prefs.SetInt("keep", 1);
    ASSERT_TRUE(prefs.Save());

    // Refuse one key in the middle of the write, from outside the store.
    RawExec(path,
            "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // In key order a1, a2 and keep come before poison and z1 after it, so the checks cover changes
    // made before the refusal as well as one not yet reached.
    prefs.SetInt("a1", 2);   // written before "poison" (keys go in order)
    prefs.SetInt("a2", 2);
    prefs.SetInt("poison", 1);
    prefs.SetInt("z1", 1);
    prefs.DeleteKey("keep");
    {
        LogCapture log;
        // RAISE(ABORT) undoes only the statement that hit it and leaves the transaction open. The
        // earlier writes vanish only because the store rolls the whole transaction back.
        EXPECT_FALSE(prefs.Save());
        // One failed save makes one log line, however many keys were pending, and that line names
        // the file.
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(path), std::string::npos) << log.errors[0];
    }
    EXPECT_EQ(prefs.GetInt("a1"), 2);   // memory keeps the new values
    {
        Preferences disk;
        ASSERT_TRUE(disk.Open(path));
        // The committed state from the first Save is intact: a1 is still 1 and keep still has its
        // row, though memory already says otherwise.
        EXPECT_EQ(disk.GetInt("a1"), 1);
        EXPECT_FALSE(disk.HasKey("a2"));
        EXPECT_FALSE(disk.HasKey("z1"));
        EXPECT_TRUE(disk.HasKey("keep"));
    }

    // A pending DeleteAll is rolled back the same way.
    prefs.DeleteAll();
    // Setting poison after the DeleteAll makes the save fail at the insert, when the deletion has
    // already been asked for.
    prefs.SetInt("poison", 2);
    {
        LogCapture log;
        EXPECT_FALSE(prefs.Save());
    }
    {
        Preferences disk;
        ASSERT_TRUE(disk.Open(path));
        // Had the deletion been committed apart from the insert, a1 would be gone here.
        EXPECT_EQ(disk.GetInt("a1"), 1);
    }

    RawExec(path, "DROP TRIGGER refuse;");
    // Nothing was set since the failed attempt, so this save can only write what that attempt left
    // pending: first the deletion, then poison = 2. The a1, a2 and z1 set before the DeleteAll
    // must not return.
    ASSERT_TRUE(prefs.Save());
    Preferences disk;
    ASSERT_TRUE(disk.Open(path));
    EXPECT_FALSE(disk.HasKey("a1"));
    EXPECT_FALSE(disk.HasKey("keep"));
    EXPECT_EQ(disk.GetInt("poison"), 2);
}

TEST(Preferences, DeleteKeyAndDeleteAllPersist) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    {
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(path));
        prefs.SetInt("a", 1);
        prefs.SetFloat("b", 2.0f);
        prefs.SetString("c", "3");
        ASSERT_TRUE(prefs.Save());
        // Not followed by a Save, so the row disappears from disk only when the destructor flushes
        // at the end of this block.
        prefs.DeleteKey("a");
        EXPECT_FALSE(prefs.HasKey("a"));
        prefs.DeleteKey("missing");   // harmless
    }
    {
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(path));
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetFloat("b"), 2.0f);
        // Takes effect in memory at once, as the next line shows, and on disk with the Save below.
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("b"));
        prefs.SetInt("afterReset", 5);   // set after DeleteAll: must survive it
        ASSERT_TRUE(prefs.Save());
    }
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_FALSE(prefs.HasKey("c"));
    EXPECT_EQ(prefs.GetInt("afterReset"), 5);
}

TEST(Preferences, TypeMismatchReadsTheDefault) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    {
        Preferences prefs;
        ASSERT_TRUE(prefs.Open(path));
        prefs.SetInt("int", 5);
        prefs.SetFloat("float", 1.5f);
        prefs.SetString("string", "7");
        prefs.SetString("becomesInt", "text");
        prefs.SetInt("becomesInt", 9);   // overwrites the type too
    }
    // The rows are checked on a reopened store, so the types have to come from the file and not
    // from the objects that set them.
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    // A row asks all three getters for the same key. The defaults -1, -1.0f and "dflt" differ from
    // the stored values, so a default cannot pass for a real read. An int is not widened either:
    // key "int" holds 5 but reads as -1.0f through GetFloat.
    struct Row { const char* key; int asInt; float asFloat; const char* asString; };
    const Row rows[] = {
        {"int", 5, -1.0f, "dflt"},
        {"float", -1, 1.5f, "dflt"},
        {"string", -1, -1.0f, "7"},        // no parsing of "7" as a number
        {"becomesInt", 9, -1.0f, "dflt"},
        {"missing", -1, -1.0f, "dflt"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(prefs.GetInt(r.key, -1), r.asInt) << r.key;
        EXPECT_EQ(prefs.GetFloat(r.key, -1.0f), r.asFloat) << r.key;
        EXPECT_EQ(prefs.GetString(r.key, "dflt"), r.asString) << r.key;
    }
}

TEST(Preferences, DeviceValuesAreWrittenAtOnceAndSurviveDeleteAll) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetDeviceValue("deviceUniqueIdentifier", "0123abcd");
    prefs.SetInt("pending", 1);   // not saved: must not ride along
    {
        Preferences other;
        ASSERT_TRUE(other.Open(path));
        // No Save has run yet, so the value can only be on disk because SetDeviceValue wrote it
        // itself.
        EXPECT_EQ(other.GetDeviceValue("deviceUniqueIdentifier"), "0123abcd");
        EXPECT_FALSE(other.HasKey("pending"));
        EXPECT_FALSE(other.HasKey("deviceUniqueIdentifier"));   // not a preference
    }
    // Clears the preferences only; device values are kept apart from them and must outlive a
    // reset.
    prefs.DeleteAll();
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.GetDeviceValue("deviceUniqueIdentifier"), "0123abcd");
    prefs.Close();
    // Closing and reopening the same object shows that the value survived in the file and not just
    // in memory.
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_EQ(prefs.GetDeviceValue("deviceUniqueIdentifier"), "0123abcd");
    EXPECT_EQ(prefs.GetDeviceValue("missing"), "");
}

TEST(Preferences, WorksInMemoryWithoutAFile) {
    Preferences prefs;
    // There was no Open, so values live in the object alone. Save still returns true, and callers
    // need no special case for a store without a file.
    prefs.SetInt("a", 1);
    prefs.SetDeviceValue("d", "x");
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_EQ(prefs.GetDeviceValue("d"), "x");
    EXPECT_EQ(prefs.Path(), "");
    // Get hands out one shared object, so the addresses of two calls match.
    EXPECT_EQ(&Preferences::Get(), &Preferences::Get());
}

// Each row leaves a file at the path that the store must not trust.
TEST(Preferences, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Row {
        const char* name;
        std::function<void(const std::string& path)> spoil;
    };
    const Row rows[] = {
        {"random bytes", [](const std::string& path) { WriteBytes(path, Garbage(1, 8192)); }},
        {"text file", [](const std::string& path) { WriteBytes(path, "SaveCoin=100\nSaveKey=3\n"); }},
        {"valid header, garbage pages",
         [](const std::string& path) {
             // The 16 bytes of SQLite's file signature, its closing NUL included, replace the
             // start of the garbage. The file then looks like a database at first glance and fails
             // only when more of it is read.
             std::string bytes = Garbage(2, 8192);
             bytes.replace(0, 16, std::string("SQLite format 3\0", 16));
             WriteBytes(path, bytes);
         }},
        {"truncated database",
         [](const std::string& path) {
             {
                 Preferences prefs;
                 ASSERT_TRUE(prefs.Open(path));
                 // 400 values of 200 bytes make 80,000 bytes, enough to spread over many pages, so
                 // cutting the file in half really loses data. The enclosing block closes the
                 // store first, so the rows are in the main file before it is cut.
                 for (int i = 0; i < 400; ++i) prefs.SetString("key" + std::to_string(i), std::string(200, 'v'));
             }
             fs::resize_file(path, fs::file_size(path) / 2);
         }},
        {"another program's table",
         [](const std::string& path) { RawExec(path, "CREATE TABLE prefs(name TEXT, data BLOB);"); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        const std::string path = dir.File("prefs.db");
        // The last row leaves a readable SQLite database whose prefs table has other columns, so
        // being a valid database is not enough to be accepted.
        r.spoil(path);
        // Taken before Open, so the later comparison proves that the file was moved as it was,
        // without repairs or writes.
        const std::string original = ReadBytes(path);

        Preferences prefs;
        // Created after the file is spoiled, so only errors from the Open below are counted.
        LogCapture log;
        // Corruption does not make Open fail: it reports true, and the loss shows only in
        // QuarantinedPath and the log.
        ASSERT_TRUE(prefs.Open(path));
        EXPECT_EQ(prefs.QuarantinedPath(), path + ".corrupt-1");
        EXPECT_TRUE(SameBytes(ReadBytes(path + ".corrupt-1"), original));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(path), std::string::npos) << log.errors[0];
        // The truncated database held key0, so this checks that nothing is salvaged from a damaged
        // file.
        EXPECT_FALSE(prefs.HasKey("key0"));

        prefs.SetInt("SaveCoin", 12);
        ASSERT_TRUE(prefs.Save());
        prefs.Close();
        ASSERT_TRUE(prefs.Open(path));
        EXPECT_EQ(prefs.GetInt("SaveCoin"), 12);
        // QuarantinedPath describes the latest Open, so a normal reopen clears it.
        EXPECT_EQ(prefs.QuarantinedPath(), "");
        EXPECT_TRUE(log.errors.size() == 1u);
    }
}

TEST(Preferences, EmptyFileIsAFreshDatabaseNotACorruptOne) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    // SQLite takes a file of zero bytes as a new database, and the store must not treat it as
    // damage.
    WriteBytes(path, "");
    Preferences prefs;
    LogCapture log;
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_EQ(prefs.QuarantinedPath(), "");
    EXPECT_TRUE(log.errors.empty());
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

TEST(Preferences, EachCorruptionGetsItsOwnName) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    const std::string first = Garbage(10, 4096), second = Garbage(11, 4096);
    const std::string staleWal = Garbage(12, 1024);
    LogCapture log;

    WriteBytes(path, first);
    WriteBytes(path + "-wal", staleWal);   // must go with the bad file, not into the new one
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_EQ(prefs.QuarantinedPath(), path + ".corrupt-1");
    // SQLite finds a log by adding -wal to the database name. Moved to .corrupt-1-wal, the log
    // still belongs to the old file and cannot be replayed into the new one.
    EXPECT_TRUE(SameBytes(ReadBytes(path + ".corrupt-1-wal"), staleWal));
    prefs.Close();

    // Overwrites the fresh database made by the first Open, so the same path is corrupt a second
    // time.
    WriteBytes(path, second);
    ASSERT_TRUE(prefs.Open(path));
    // With .corrupt-1 taken, the next free number is used, and the first copy keeps its bytes.
    EXPECT_EQ(prefs.QuarantinedPath(), path + ".corrupt-2");
    EXPECT_TRUE(SameBytes(ReadBytes(path + ".corrupt-1"), first));
    EXPECT_TRUE(SameBytes(ReadBytes(path + ".corrupt-2"), second));
    EXPECT_EQ(log.errors.size(), 2u);
}

TEST(Preferences, UnopenablePathKeepsTheStoreInMemoryAndTouchesNothing) {
    TempDir dir;
    // The path is what Open is given; the blocker is the existing file or directory that makes
    // opening it impossible.
    struct Row { const char* name; std::string path; std::string blocker; };
    // Permissions would not stop root, so the paths are made impossible instead.
    const Row rows[] = {
        {"parent is a file", dir.File("plain") + "/prefs.db", dir.File("plain")},
        {"path is a directory", dir.File("folder"), dir.File("folder")},
    };
    // The rows above only formed names; the obstacles themselves are created here, before any
    // Open.
    WriteBytes(dir.File("plain"), "not a folder");
    fs::create_directories(dir.File("folder"));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Preferences prefs;
        LogCapture log;
        // Unlike a corrupt file, a path that cannot be opened makes Open return false, and nothing
        // is renamed.
        EXPECT_FALSE(prefs.Open(r.path));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(r.path), std::string::npos) << log.errors[0];
        EXPECT_EQ(prefs.QuarantinedPath(), "");
        EXPECT_TRUE(fs::exists(r.blocker));
        EXPECT_FALSE(fs::exists(r.blocker + ".corrupt-1"));
        prefs.SetInt("a", 3);
        EXPECT_EQ(prefs.GetInt("a"), 3);
        // After a failed Open the store behaves as if it had none: values are kept in memory and
        // Save reports success.
        EXPECT_TRUE(prefs.Save());
    }
    EXPECT_EQ(ReadBytes(dir.File("plain")), "not a folder");
}
