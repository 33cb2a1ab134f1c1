/*
 * Tests SettingsStore, a SQLite-backed settings file with a local and a roaming root, each holding
 * values and nested containers. The tests cover round trips of every value type across reopening,
 * typed lookups, batches that store everything or nothing, and container nesting and deletion.
 * They also cover clearing, reporting rows damaged from outside, putting a damaged file aside,
 * open failures, writes the disk refuses, concurrent writers, and the process-wide Current store.
 * Each test works in its own temporary folder supplied by the fixture.
 */
#include "runtime/Exceptions.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Runtime;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// File is the settings path inside the test's folder. OpenStore opens a fresh store on it at each
// call, so reopening means calling it again.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Without the folder every path is meaningless, so the test stops at once.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    fs::path File() const { return fs::path(m_dir.path().toStdString()) / "settings.db"; }
    std::shared_ptr<SettingsStore> OpenStore() const { return SettingsStore::Open(File()); }

    // Changes the stored row behind the store's back, as a damaged file or another
    // program would.
    void Tamper(const char* sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        // sqlite3_exec runs every statement in the string, separated by semicolons, which
        // DamagedValues relies on; the error message explains a failure.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    QTemporaryDir m_dir;
};

// Milliseconds since the epoch with a nonzero millisecond part, so a date stored at a coarser
// precision would compare unequal.
const SettingValue::DateTime Moment {1'700'000'123'456ms};

} // namespace

TEST_F(SettingsStoreTest, RoundTrip_KeepsValueAndTypeAcrossReopen)
{
    // The cases cover extreme and boundary values of each type, an SQL-like string, multibyte
    // text, empty text and arrays, a date before the epoch, a key with quotes, and the empty key.
    const std::pair<std::string, SettingValue> cases[] = {
        {"int32 min", std::numeric_limits<int32_t>::min()},
        {"int32 max", std::numeric_limits<int32_t>::max()},
        {"int64 min", std::numeric_limits<int64_t>::min()},
        {"int64 small", int64_t {5}}, // stays an Int64, not an Int32
        {"double", 3.25},
        {"double tiny", 4.9e-324},
        {"double -inf", -std::numeric_limits<double>::infinity()},
        {"bool true", true},
        {"bool false", false},
        {"text quotes", "it's \"quoted\"'); DROP TABLE setting_values; --"},
        {"text unicode", "Grüße 🐱 日本語"},
        {"text empty", ""},
        {"date", Moment},
        {"date before epoch", SettingValue::DateTime {-86'400'000ms}},
        {"array", SettingValue::StringArray {"Assets/Tiles/a.png", "", "it's"}},
        {"array empty", SettingValue::StringArray {}},
        {"key with 'quotes' and \"more\"", 1},
        {"", "the empty key is a key like any other"},
    };
    {
        auto values = OpenStore()->LocalSettings().Values();
        for (const auto& [key, value] : cases)
            values.Insert(key, value);
    }
    // The values are read back through a second OpenStore call, not through the handle that wrote
    // them.
    auto values = OpenStore()->LocalSettings().Values();
    for (const auto& [key, value] : cases) {
        const auto read = values.Lookup(key);
        ASSERT_TRUE(read) << key;
        // Type is compared on its own, so that the small int64 must come back as Int64, as its
        // comment demands.
        EXPECT_EQ(read->Type(), value.Type()) << key;
        EXPECT_TRUE(*read == value) << key;
    }
    // Size equals the number of cases only if every key, the empty one included, was stored as a
    // distinct entry.
    EXPECT_EQ(values.Size(), std::size(cases));
}

TEST_F(SettingsStoreTest, RoundTrip_NaN)
{
    auto values = OpenStore()->LocalSettings().Values();
    // NaN gets its own test because NaN never compares equal, not even to itself, so the
    // round-trip loop's == check could not pass; isnan checks it instead.
    values.Insert("nan", std::numeric_limits<double>::quiet_NaN());

    EXPECT_TRUE(std::isnan(*values.TryLookup<double>("nan")));
}

TEST_F(SettingsStoreTest, TryLookup_AbsentIsNulloptAndOtherTypeIsInvalidCast)
{
    auto values = OpenStore()->LocalSettings().Values();
    values.Insert("isChildMode", "true");
    values.Insert("count", 7);
    values.Insert("when", Moment);

    EXPECT_EQ(values.TryLookup<bool>("missing"), std::nullopt);
    EXPECT_EQ(values.TryLookup<int32_t>("count"), 7);
    EXPECT_EQ(values.TryLookup<SettingValue::DateTime>("when"), Moment);
    // The stored type must match the requested type exactly: the text "true" is not read as bool,
    // and an Int32 or DateTime is not widened to int64.
    EXPECT_THROW(values.TryLookup<bool>("isChildMode"), InvalidCastException);
    EXPECT_THROW(values.TryLookup<int64_t>("count"), InvalidCastException);
    EXPECT_THROW(values.TryLookup<int64_t>("when"), InvalidCastException);
    try {
        values.TryLookup<bool>("isChildMode");
    } catch (const InvalidCastException& e) {
        EXPECT_STREQ(e.what(), "The setting 'isChildMode' is of type String and cannot be read as Boolean.");
    }
}

TEST_F(SettingsStoreTest, Values_InsertReplacesRemoveAndClear)
{
    auto values = OpenStore()->LocalSettings().Values();
    values.Insert("b", 1);
    values.Insert("a", 2);
    // Inserting an existing key replaces both the value and its type, here Int32 with String.
    values.Insert("b", "now text");

    EXPECT_EQ(values.TryLookup<std::string>("b"), "now text");
    // Keys come back in sorted order, a before b, although b was inserted first.
    EXPECT_EQ(values.Keys(), (std::vector<std::string> {"a", "b"}));
    EXPECT_TRUE(values.HasKey("a"));
    EXPECT_TRUE(values.Remove("a"));
    // Remove reports whether the key was there, so a second remove of the same key returns false.
    EXPECT_FALSE(values.Remove("a"));
    EXPECT_FALSE(values.HasKey("a"));
    EXPECT_EQ(values.Lookup("a"), std::nullopt);
    values.Clear();
    EXPECT_EQ(values.Size(), 0u);
}

TEST_F(SettingsStoreTest, InsertAll_StoresEveryValueOrNone)
{
    auto values = OpenStore()->LocalSettings().Values();
    // A key repeated within one batch keeps its last value, 3.
    values.InsertAll({{"a", int32_t {1}}, {"b", std::string("two")}, {"a", int32_t {3}}});
    EXPECT_EQ(values.TryLookup<int32_t>("a"), 3);
    EXPECT_EQ(values.TryLookup<std::string>("b"), "two");

    // A batch whose second write fails leaves its first one unwritten too.
    Tamper("CREATE TRIGGER refuse BEFORE INSERT ON setting_values WHEN NEW.key = 'refused' BEGIN SELECT RAISE(ABORT, 'no'); END;");
    auto reopened = OpenStore()->LocalSettings().Values();
    EXPECT_THROW(reopened.InsertAll({{"c", int32_t {4}}, {"refused", int32_t {5}}}), PlatformException);
    // 'c' was written first yet is absent, so the failed batch was undone as a whole.
    EXPECT_FALSE(reopened.HasKey("c"));
    reopened.Insert("d", int32_t {6});
    EXPECT_EQ(reopened.TryLookup<int32_t>("d"), 6) << "the store goes on after a failed batch";
}

TEST_F(SettingsStoreTest, Containers_NestDeleteWithContentsAndStayApart)
{
    auto store = OpenStore();
    auto local = store->LocalSettings();
    auto outer = local.CreateContainer("outer");
    auto inner = outer.CreateContainer("inner");
    outer.Values().Insert("k", 1);
    inner.Values().Insert("k", 2);
    local.Values().Insert("k", 3);
    // The roaming root has its own "outer", kept apart from the local one of the same name.
    store->RoamingSettings().CreateContainer("outer").Values().Insert("k", 4);

    // Opening again finds the same containers, before and after a reopen.
    EXPECT_EQ(local.CreateContainer("outer").Values().TryLookup<int32_t>("k"), 1);
    auto reopened = OpenStore()->LocalSettings();
    EXPECT_EQ(reopened.GetContainer("outer")->GetContainer("inner")->Values().TryLookup<int32_t>("k"), 2);
    EXPECT_EQ(reopened.ContainerNames(), std::vector<std::string> {"outer"});
    // ContainerNames lists only direct children, and GetContainer does not search deeper levels,
    // so "inner" is not found at the root.
    EXPECT_EQ(reopened.GetContainer("inner"), std::nullopt);
    EXPECT_EQ(reopened.GetContainer("missing"), std::nullopt);

    // Deletes outer together with inner and both their values. The root's own k and the roaming
    // "outer" are untouched.
    local.DeleteContainer("outer");

    EXPECT_EQ(local.GetContainer("outer"), std::nullopt);
    EXPECT_EQ(local.Values().TryLookup<int32_t>("k"), 3);
    EXPECT_EQ(store->RoamingSettings().GetContainer("outer")->Values().TryLookup<int32_t>("k"), 4);
    // A handle of a deleted container reads as empty and refuses writes.
    EXPECT_EQ(inner.Values().Lookup("k"), std::nullopt);
    EXPECT_THROW(inner.Values().Insert("k", 5), InvalidOperationException);
    // The outer handle also refers to a deleted container, so creating a child through it is
    // refused.
    EXPECT_THROW(outer.CreateContainer("again"), InvalidOperationException);
    // A new container of the old name starts empty.
    EXPECT_EQ(local.CreateContainer("outer").Values().Size(), 0u);
    EXPECT_NO_THROW(local.DeleteContainer("never there"));
    // An empty container name is rejected, although the empty string is accepted as a value key.
    EXPECT_THROW(local.CreateContainer(""), ArgumentException);
}

TEST_F(SettingsStoreTest, Clear_EmptiesBothRoots)
{
    auto store = OpenStore();
    store->LocalSettings().Values().Insert("languageOverride", "de");
    store->LocalSettings().CreateContainer("c").Values().Insert("k", 1);
    store->RoamingSettings().Values().Insert("r", true);

    // Clear empties the values and containers of both the local and the roaming root.
    store->Clear();

    EXPECT_EQ(store->LocalSettings().Values().Size(), 0u);
    EXPECT_TRUE(store->LocalSettings().ContainerNames().empty());
    EXPECT_EQ(store->RoamingSettings().Values().Size(), 0u);
    store->LocalSettings().Values().Insert("languageOverride", "de"); // usable afterwards
}

TEST_F(SettingsStoreTest, DamagedValues_AreReportedNotCrashedOn)
{
    {
        auto values = OpenStore()->LocalSettings().Values();
        values.Insert("int as text", 1);
        values.Insert("int32 too wide", 1);
        values.Insert("bool of 2", true);
        values.Insert("unknown type", 1);
        values.Insert("short array", SettingValue::StringArray {"abc"});
        values.Insert("fine", "ok");
    }
    // Each UPDATE damages one row in a different way: text in an Int32 row, a value of 2^32 in an
    // Int32 row, a bool of 2, an unknown type code, and an array encoding cut to 5 bytes.
    Tamper("UPDATE setting_values SET value = 'x' WHERE key = 'int as text';"
           "UPDATE setting_values SET value = 4294967296 WHERE key = 'int32 too wide';"
           "UPDATE setting_values SET value = 2 WHERE key = 'bool of 2';"
           "UPDATE setting_values SET type = 4294967297 WHERE key = 'unknown type';" // 1 in its low 32 bits
           "UPDATE setting_values SET value = substr(value, 1, 5) WHERE key = 'short array';");

    auto values = OpenStore()->LocalSettings().Values();
    // Every damaged row must throw FormatException on lookup instead of returning a wrong value,
    // while undamaged rows still read.
    for (const char* key : {"int as text", "int32 too wide", "bool of 2", "unknown type", "short array"})
        EXPECT_THROW(values.Lookup(key), FormatException) << key;
    EXPECT_EQ(values.TryLookup<std::string>("fine"), "ok");
    EXPECT_TRUE(values.Remove("unknown type")); // a damaged value can still be replaced or removed
}

// Returns the whole file as a string; a file that cannot be opened yields an empty string.
std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A damaged file is kept beside the new one, byte for byte and with its write-ahead log,
// and the store starts afresh: the damaged data is never read, and the fresh store keeps
// what is written to it.
TEST_F(SettingsStoreTest, Open_KeepsADamagedFileAsideAndStartsAfresh)
{
    {
        auto values = OpenStore()->LocalSettings().Values();
        for (int i = 0; i < 40; ++i)
            values.Insert("key " + std::to_string(i), std::string(100, 'v'));
    }
    const std::string healthy = ReadBytes(File());
    // Over 6000 bytes, so truncating to 6000 really cuts into the data.
    ASSERT_GT(healthy.size(), 6000u);
    std::string garbage = healthy;
    // The fixed seed 7 makes the garbage identical on every run.
    std::mt19937 random(7);
    for (char& c : garbage)
        c = static_cast<char>(random());
    std::string zeroedRoot = healthy; // the header survives, the second page is lost
    std::fill(zeroedRoot.begin() + 4096, zeroedRoot.begin() + 8192, '\0');
    const struct {
        const char* name;
        std::string bytes;
        std::string log;
    } cases[] = {
        {"truncated", healthy.substr(0, 6000), {}},
        {"random bytes", garbage, {}},
        {"empty", {}, {}},
        {"a page zeroed", zeroedRoot, {}},
        {"random bytes with a log", garbage, std::string(5000, 'w')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the settings file with its bytes; only the last case also writes a
        // -wal log beside it.
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << c.bytes;
        if (!c.log.empty())
            std::ofstream(File().string() + "-wal", std::ios::binary | std::ios::trunc) << c.log;

        auto store = OpenStore();
        // ReplacedDamagedFile reports where the damaged copy went and why it was replaced.
        ASSERT_TRUE(store->ReplacedDamagedFile().has_value());
        const fs::path copy = store->ReplacedDamagedFile()->damagedCopy;
        EXPECT_EQ(copy.parent_path(), File().parent_path());
        EXPECT_TRUE(copy.filename().string().starts_with("settings-damaged-")) << copy;
        EXPECT_EQ(copy.extension(), ".db");
        // The copy sits in the same folder, is named settings-damaged-….db, and holds exactly the
        // damaged bytes.
        EXPECT_EQ(ReadBytes(copy), c.bytes);
        // (A log beside it goes with it; SQLite may already have emptied one it found
        // invalid while it tried the file.)
        EXPECT_FALSE(store->ReplacedDamagedFile()->reason.empty());
        // The fresh store starts empty, so nothing from the damaged file was read.
        EXPECT_EQ(store->LocalSettings().Values().Size(), 0u);
        store->LocalSettings().Values().Insert("after", 1);
        // Releases this reference before reopening, so the reopen must find "after" in the file
        // and must see it as healthy.
        store.reset();

        auto reopened = OpenStore();
        EXPECT_FALSE(reopened->ReplacedDamagedFile().has_value());
        EXPECT_EQ(reopened->LocalSettings().Values().TryLookup<int32_t>("after"), 1);
        reopened.reset();
        // Removing the file and its log gives the next case a clean start, while the damaged
        // copies stay for the count below.
        fs::remove(File());
        fs::remove(File().string() + "-wal");
    }
    // Each damaged file kept its own copy.
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(File().parent_path()))
        copies += entry.path().extension() == ".db" && entry.path().filename().string().starts_with("settings-damaged-");
    // One copy per case also shows that copies made in quick succession got distinct names.
    EXPECT_EQ(copies, static_cast<int>(std::size(cases)));
}

TEST_F(SettingsStoreTest, Open_HealthyOrNewFile_IsNotReplaced)
{
    // A brand-new file is not damaged, and neither is the same file reopened after a write.
    EXPECT_FALSE(OpenStore()->ReplacedDamagedFile().has_value());
    OpenStore()->LocalSettings().Values().Insert("kept", 1);
    const auto store = OpenStore();
    EXPECT_FALSE(store->ReplacedDamagedFile().has_value());
    EXPECT_EQ(store->LocalSettings().Values().TryLookup<int32_t>("kept"), 1);
}

// A file that cannot be opened, or a damaged one that cannot be put aside, fails with
// PlatformException, never with the file system's own error, and the damaged file stays.
// (Both fail as root too: no permission check is involved.)
TEST_F(SettingsStoreTest, Open_FileThatCannotBeOpenedOrPutAside_ThrowsPlatformException)
{
    const fs::path folder = m_dir.path().toStdString();
    // "plain" is a regular file, so no settings file can be opened beneath it.
    std::ofstream(folder / "plain") << "a file, not a folder";
    const struct {
        const char* name;
        fs::path file;
    } cases[] = {
        {"its folder is a file", folder / "plain" / "settings.db"},
        // Empty, so damaged; the dated name of its copy is longer than a name may be.
        {"damaged, no room for the copy's name", folder / (std::string(240, 's') + ".db")},
    };
    // Creates the empty file for the second case; an empty file counts as damaged.
    std::ofstream(cases[1].file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SettingsStore::Open(c.file), PlatformException);
    }
    // The failed attempt to put the file aside leaves the damaged file where it was.
    EXPECT_TRUE(fs::exists(cases[1].file));
}

// A write the disk refuses (here: past the process's file-size limit) throws as before,
// is announced once through WriteFailed, and leaves what was stored; once the disk takes
// writes again the store goes on.
TEST_F(SettingsStoreTest, WriteTheDiskRefuses_IsAnnouncedAndStoresNothing)
{
    auto store = OpenStore();
    auto values = store->LocalSettings().Values();
    values.Insert("balance", 5);
    std::vector<std::string> reasons;
    // The scoped_connection disconnects when the test ends, so the handler, which refers to the
    // local reasons, is not called afterwards.
    const boost::signals2::scoped_connection watching =
        store->WriteFailed.connect([&](const std::string& reason) { reasons.push_back(reason); });

    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, a write past the file-size limit fails with an error instead of ending
    // the process.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // The limit is one byte above the log's current size, so the 1 MiB value in the next batch
    // cannot be written.
    limited.rlim_cur = static_cast<rlim_t>(fs::file_size(File().string() + "-wal") + 1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string big(1 << 20, 'x');
    EXPECT_THROW(values.InsertAll({{"balance", 4}, {"big", big}}), PlatformException);
    // The limit and the signal handler are restored before any ASSERT can return early, so they
    // never stay in force for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("settings store"), std::string::npos) << reasons[0];
    // balance is still 5, so the batch's first write was undone along with the failed one.
    EXPECT_EQ(values.TryLookup<int32_t>("balance"), 5);
    EXPECT_FALSE(values.HasKey("big"));
    values.Insert("balance", 4);
    EXPECT_EQ(OpenStore()->LocalSettings().Values().TryLookup<int32_t>("balance"), 4);
    // The successful write after the limit is lifted does not announce another failure.
    EXPECT_EQ(reasons.size(), 1u);
}

TEST_F(SettingsStoreTest, ConcurrentWriters_LoseNothing)
{
    auto store = OpenStore();
    constexpr int Threads = 4;
    constexpr int WritesEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // Each thread holds its own copy of the shared_ptr and writes its own keys into one shared
        // container, reading each key back right away.
        threads.emplace_back([store, t] {
            auto container = store->LocalSettings().CreateContainer("shared");
            for (int i = 0; i < WritesEach; ++i) {
                const std::string key = std::to_string(t) + "/" + std::to_string(i);
                container.Values().Insert(key, t * 1000 + i);
                EXPECT_EQ(container.Values().TryLookup<int32_t>(key), t * 1000 + i);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // 4 threads × 40 writes = 160 distinct keys, so any lost write lowers the count.
    EXPECT_EQ(store->LocalSettings().GetContainer("shared")->Values().Size(), size_t {Threads * WritesEach});
}

TEST_F(SettingsStoreTest, Current_OpensSettingsFileOfTheAppDataFolderOnce)
{
    StorageRoots::SetAppDataFolder(m_dir.path().toStdString());
    // Drops any Current store left by an earlier test, so Current must open the file in this
    // folder.
    SettingsStore::SetCurrent(nullptr);

    auto current = SettingsStore::Current();
    EXPECT_EQ(current->File(), File());
    // A second call returns the same store instead of opening another.
    EXPECT_EQ(SettingsStore::Current(), current);

    SettingsStore::SetCurrent(nullptr);
    // Resets the process-wide state so later tests start without a current store or an app data
    // folder.
    StorageRoots::SetAppDataFolder({});
}

// Threads that ask for the store of a new data folder at the same moment (the first start:
// the UI thread and a loader on the pool) all get the one store; none fails.
TEST_F(SettingsStoreTest, Current_AskedByManyThreadsAtOnceOnAFreshFolder_OpensOneStore)
{
    // Twenty rounds, each on a new folder, give the race many chances to show.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        StorageRoots::SetAppDataFolder(folder.path().toStdString());
        SettingsStore::SetCurrent(nullptr);
        std::vector<std::shared_ptr<SettingsStore>> stores(8);
        std::vector<std::string> errors(stores.size());
        std::atomic<bool> go = false;
        std::vector<std::thread> threads;
        for (size_t i = 0; i < stores.size(); ++i)
            threads.emplace_back([&, i] {
                // Every thread spins until go is set, so all calls to Current start as close
                // together as possible.
                while (!go)
                    std::this_thread::yield();
                try {
                    stores[i] = SettingsStore::Current();
                } catch (const std::exception& e) {
                    errors[i] = e.what();
                }
            });
        go = true;
        for (auto& t : threads)
            t.join();
        for (size_t i = 0; i < stores.size(); ++i) {
            // An empty entry means that thread did not throw.
            EXPECT_EQ(errors[i], "");
            EXPECT_EQ(stores[i], stores[0]);
        }
        // All entries equal stores[0], so one non-null check covers them all.
        ASSERT_NE(stores[0], nullptr);
        SettingsStore::SetCurrent(nullptr);
    }
    StorageRoots::SetAppDataFolder({});
}
