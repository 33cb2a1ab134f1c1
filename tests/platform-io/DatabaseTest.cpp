/*
 * Exercises DatabaseSupport on a real SQLite file in a temporary folder: creating and upgrading a
 * schema, rolling back transactions, and mapping rows to structs through DaoSupport. NotesDatabase
 * lets each test script its create and upgrade steps through std::function members, and it counts
 * how often they run. The fixture reads the file back through connections of its own, so a check
 * sees what was committed rather than the open connection under test. Tables are described at
 * compile time by MakeTable with PrimaryKey and Field entries, and DaoSupport builds its table
 * creation, saves and loads from that description.
 */
#include "platform/WinUtils/Database/DatabaseSupport.h"
#include "platform/WinUtils/Database/Dao/DaoSupport.h"
#include "platform/WinUtils/Database/Dao/KeyValueHashDao.h"
#include "platform/WinUtils/Database/SQLiteException.h"
#include "platform/WinUtils/Utils/CryptoUtils.h"
#include "runtime/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Veltrix::WinUtils::Database;
using Dao::DaoSupport;
using Dao::KeyValueHashDao;

namespace {

// Id stays empty until Save writes the assigned key back into it. Score is optional, so a row
// written before that column existed reads back as nullopt.
struct Note {
    std::optional<int32_t> Id;
    std::string Text;
    std::optional<double> Score;
    bool Done = false;

    // These column names must match the ones the upgrade test writes by hand, because LoadAll
    // reads that older file through this description.
    static constexpr auto Table = MakeTable("Note", PrimaryKey("Id", &Note::Id), Field("Text", &Note::Text),
                                            Field("Score", &Note::Score), Field("Done", &Note::Done));
};

class NoteDao : public DaoSupport<Note, int32_t> {};

// A row with a point in time and integers of both widths.
struct Stamp {
    std::optional<int32_t> Id;
    std::chrono::system_clock::time_point At;
    std::optional<std::chrono::system_clock::time_point> Until;
    int64_t Big = 0;
    int32_t Small = 0;

    // At is required and Until is optional. Big is 64 bits wide and Small is 32, so the corruption
    // test can store values that fit one integer width but not the other.
    static constexpr auto Table = MakeTable("Stamp", PrimaryKey("Id", &Stamp::Id), Field("At", &Stamp::At),
                                            Field("Until", &Stamp::Until), Field("Big", &Stamp::Big),
                                            Field("Small", &Stamp::Small));
};

// A database whose schema steps the test scripts, counting the calls.
class NotesDatabase : public DatabaseSupport {
public:
    using DatabaseSupport::DatabaseSupport;

    // Defaults to creating the Note table. A test replaces it before the first open to make other
    // tables or to fail on purpose, since OnCreate calls whatever this holds at that moment.
    std::function<void(SQLiteConnection&)> Create = [](SQLiteConnection& db) { NoteDao::CreateTable(db); };
    // A no-op by default, so an upgrade only records its version pair in Upgrades.
    std::function<void(SQLiteConnection&, int32_t, int32_t)> Upgrade = [](SQLiteConnection&, int32_t, int32_t) {};
    int Creates = 0;
    std::vector<std::pair<int32_t, int32_t>> Upgrades;

protected:
    void OnCreate(SQLiteConnection& db) override
    {
        // Counted before Create runs, so a create step that throws still counts. The failing-step
        // test relies on this when it expects 2 after one failure and one success.
        ++Creates;
        Create(db);
    }
    void OnUpgrade(SQLiteConnection& db, int32_t oldVersion, int32_t newVersion) override
    {
        // Recorded before Upgrade runs, as old then new version: {1, 2} for a real upgrade, and
        // {3, 2} when the file is newer than the code.
        Upgrades.emplace_back(oldVersion, newVersion);
        Upgrade(db, oldVersion, newVersion);
    }
};

Note MakeNote(std::string text)
{
    Note note;
    note.Text = std::move(text);
    return note;
}

class DatabaseTest : public ::testing::Test {
protected:
    // The file lives inside m_dir, so the folder and the file are removed when the fixture is
    // destroyed after each test.
    std::string Path() const { return m_dir.filePath("notes.db").toStdString(); }

    // What the file holds, read through a connection of its own.
    int64_t StoredVersion() const { return std::get<int64_t>(SQLiteConnection(Path()).ExecuteScalar("PRAGMA user_version")); }
    // A separate connection shows what the file holds, not the uncommitted state of the database
    // being tested.
    std::vector<Note> StoredNotes() const
    {
        SQLiteConnection db(Path());
        return NoteDao().LoadAll(db);
    }

    QTemporaryDir m_dir;
    NoteDao m_dao;
};

} // namespace

TEST_F(DatabaseTest, Constructor_RefusesEmptyPathAndVersionBelowOne)
{
    // An empty path and a bad version raise different exception types: ArgumentNullException here,
    // ArgumentException below.
    EXPECT_THROW(NotesDatabase("", 1), Runtime::ArgumentNullException);
    try {
        // The version is checked by the constructor alone; no open call is needed to trigger it.
        NotesDatabase(Path(), 0);
        FAIL() << "version 0 accepted";
    } catch (const Runtime::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Version must be >= 1, was 0");
    }
}

TEST_F(DatabaseTest, NewFile_IsCreatedOnceAtTheExpectedVersion)
{
    {
        NotesDatabase database(Path(), 3);
        database.OpenWritableDatabase();
        EXPECT_EQ(database.Creates, 1);
        EXPECT_EQ(database.Version(), 3);
    }
    // A second object on the same file finds version 3 already stored, so neither create nor
    // upgrade runs.
    NotesDatabase reopened(Path(), 3);
    reopened.OpenWritableDatabase();
    EXPECT_EQ(reopened.Creates, 0);
    EXPECT_TRUE(reopened.Upgrades.empty());
}

TEST_F(DatabaseTest, OlderFile_IsUpgradedKeepingItsRows)
{
    // Given a version-1 file with rows, written before the Score column existed
    {
        SQLiteConnection db(Path());
        db.Execute(R"(CREATE TABLE "Note" ("Id" INTEGER PRIMARY KEY AUTOINCREMENT, "Text" TEXT, "Done" INTEGER))");
        db.Execute(R"(INSERT INTO "Note" ("Text", "Done") VALUES ('first', 1), ('second', 0))");
        db.Execute("PRAGMA user_version = 1");
    }

    // When version 2 of the code opens it
    NotesDatabase database(Path(), 2);
    // Adds the missing column; without it, loading through Note's description would meet a table
    // that has no Score.
    database.Upgrade = [](SQLiteConnection& db, int32_t, int32_t) { db.Execute(R"(ALTER TABLE "Note" ADD COLUMN "Score" REAL)"); };
    // Passing true closes the database once the work returns, as CloseOnFinish checks.
    const auto notes = database.ExecuteInTransaction([&](SQLiteConnection& db) { return m_dao.LoadAll(db); }, true);

    // Then the upgrade ran once and every row is still there
    EXPECT_EQ(database.Creates, 0);
    EXPECT_EQ(database.Upgrades, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Text, "first");
    EXPECT_TRUE(notes[0].Done);
    EXPECT_EQ(notes[0].Score, std::nullopt);
    EXPECT_EQ(notes[1].Text, "second");
    EXPECT_EQ(StoredVersion(), 2);
}

TEST_F(DatabaseTest, NewerFile_GoesToUpgradeWithItsHigherVersion)
{
    NotesDatabase(Path(), 3).OpenWritableDatabase();

    NotesDatabase older(Path(), 2);
    older.OpenWritableDatabase();

    // Opening a version-3 file with version 2 goes through OnUpgrade with the pair reversed, and
    // afterwards the file is stamped 2; there is no separate downgrade hook.
    EXPECT_EQ(older.Upgrades, (std::vector<std::pair<int32_t, int32_t>>{{3, 2}}));
    EXPECT_EQ(StoredVersion(), 2);
}

TEST_F(DatabaseTest, FailingSchemaStep_LeavesTheFileAsItWasAndIsTriedAgain)
{
    // Given a create step that fails after making its table
    NotesDatabase database(Path(), 1);
    // Fails after the table exists, which shows the whole create step is rolled back together
    // rather than just the statement that failed.
    database.Create = [](SQLiteConnection& db) {
        NoteDao::CreateTable(db);
        throw std::runtime_error("disk said no");
    };

    EXPECT_THROW(database.OpenWritableDatabase(), std::runtime_error);

    // Then nothing of it reached the file and the database is closed
    EXPECT_EQ(StoredVersion(), 0);
    // user_version is still 0, SQLite's value for a file never stamped, and sqlite_master lists no
    // table, so the table the step made went with the rollback.
    EXPECT_TRUE(SQLiteConnection(Path()).Query("SELECT name FROM sqlite_master").empty());
    // Version() throws when the database is not open, which shows the failed open left it closed.
    EXPECT_THROW(database.Version(), Runtime::InvalidOperationException);

    // When the step works the next time, the database opens
    database.Create = [](SQLiteConnection& db) { NoteDao::CreateTable(db); };
    database.OpenWritableDatabase();
    EXPECT_EQ(database.Creates, 2);
    EXPECT_EQ(StoredVersion(), 1);
}

TEST_F(DatabaseTest, ReentryWhileOpening_IsRefused)
{
    NotesDatabase database(Path(), 1);
    std::string reopenError;
    std::string closeError;
    // Both re-entries are caught here, so the outer open can finish and the test can check their
    // messages afterwards.
    database.Create = [&](SQLiteConnection& db) {
        NoteDao::CreateTable(db);
        try {
            database.OpenWritableDatabase();
        } catch (const Runtime::InvalidOperationException& e) {
            reopenError = e.what();
        }
        try {
            database.Close();
        } catch (const Runtime::InvalidOperationException& e) {
            closeError = e.what();
        }
    };

    database.OpenWritableDatabase();

    EXPECT_EQ(reopenError, "OpenWritableDatabase called recursively");
    EXPECT_EQ(closeError, "Closing during initing");
    // The outer open still completed at version 1, despite the refused calls.
    EXPECT_EQ(database.Version(), 1);
}

TEST_F(DatabaseTest, FailureInsideTransaction_RollsBackEveryWrite)
{
    NotesDatabase database(Path(), 1);
    // Committed first, so each later failure must leave exactly this one row.
    database.ExecuteInTransaction([&](SQLiteConnection& db) {
        Note kept = MakeNote("kept");
        m_dao.Save(db, kept);
    });

    // A thrown error after writes, and a failing statement after writes
    EXPECT_THROW(database.ExecuteInTransaction([&](SQLiteConnection& db) {
        Note note = MakeNote("lost");
        m_dao.Save(db, note);
        // If this DeleteAll were committed it would also remove the kept row; finding one row at
        // the end shows it was rolled back.
        m_dao.DeleteAll(db);
        throw std::runtime_error("upload failed");
    }),
                 std::runtime_error);
    EXPECT_THROW(database.ExecuteInTransaction([&](SQLiteConnection& db) {
        Note note = MakeNote("lost too");
        m_dao.Save(db, note);
        // Id 1 belongs to the kept note, the first row saved in a fresh table, so this insert
        // breaks the primary key and throws SQLiteException after the Save above it.
        db.Execute(R"(INSERT INTO "Note" ("Id", "Text", "Done") VALUES (1, 'duplicate key', 0))");
    }),
                 SQLiteException);

    const auto notes = StoredNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].Text, "kept");
}

TEST_F(DatabaseTest, NestedFailure_RollsBackTheEnclosingWorkToo)
{
    NotesDatabase database(Path(), 1);

    // The lambda itself swallows the inner error, so the outer call's exception comes from
    // finishing the outer transaction.
    EXPECT_ANY_THROW(database.ExecuteInTransaction([&](SQLiteConnection& db) {
        Note outer = MakeNote("outer");
        m_dao.Save(db, outer);
        try {
            database.ExecuteInTransaction([](SQLiteConnection&) { throw std::runtime_error("inner"); });
        } catch (const std::runtime_error&) {
            // The whole transaction is gone; the outer release fails in turn.
        }
    }));

    // No row at all: the outer Save was undone along with the inner failure.
    EXPECT_TRUE(StoredNotes().empty());
    // The connection is usable again afterwards
    EXPECT_EQ(database.ExecuteInTransaction([&](SQLiteConnection& db) { return m_dao.CountAll(db); }), 0);
}

TEST_F(DatabaseTest, CloseOnFinish_ClosesAfterSuccessAndFailure)
{
    NotesDatabase database(Path(), 1);
    // With true, the lambda's value is returned and the database is then closed. The failing call
    // below is closed as well before its exception leaves.
    EXPECT_EQ(database.ExecuteInTransaction([](SQLiteConnection&) { return 7; }, true), 7);
    EXPECT_THROW(database.Version(), Runtime::InvalidOperationException);

    EXPECT_THROW(database.ExecuteInTransaction([](SQLiteConnection&) { throw std::runtime_error("x"); }, true),
                 std::runtime_error);
    EXPECT_THROW(database.Version(), Runtime::InvalidOperationException);
}

TEST_F(DatabaseTest, Dao_SaveLoadDeleteAndCount)
{
    NotesDatabase database(Path(), 1);
    // The DAO runs directly on this connection, outside ExecuteInTransaction.
    SQLiteConnection& db = database.OpenWritableDatabase();

    // Keys are assigned in increasing order and written back
    Note a = MakeNote("a");
    Note b = MakeNote("b");
    // Save returns true and writes the assigned key into the empty Id.
    EXPECT_TRUE(m_dao.Save(db, a));
    EXPECT_TRUE(m_dao.Save(db, b));
    ASSERT_TRUE(a.Id && b.Id);
    EXPECT_LT(*a.Id, *b.Id);

    // Saving an existing key replaces the row
    a.Text = "a2";
    a.Score = 2.5;
    // With Id set, Save replaces the row under that key instead of adding one, so the count stays
    // 2.
    EXPECT_TRUE(m_dao.Save(db, a));
    EXPECT_EQ(m_dao.CountAll(db), 2);
    const auto loaded = m_dao.Load(db, *a.Id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Text, "a2");
    EXPECT_EQ(loaded->Score, 2.5);
    EXPECT_EQ(m_dao.Load(db, 999), std::nullopt);

    EXPECT_TRUE(m_dao.Delete(db, *b.Id));
    // The second Delete finds no row and returns false.
    EXPECT_FALSE(m_dao.Delete(db, *b.Id));
    EXPECT_EQ(m_dao.LoadAll(db).size(), 1u);

    // After everything is deleted, new keys still go above every earlier one
    m_dao.DeleteAll(db);
    EXPECT_EQ(m_dao.CountAll(db), 0);
    Note c = MakeNote("c");
    m_dao.Save(db, c);
    EXPECT_GT(*c.Id, *b.Id);
}

TEST_F(DatabaseTest, Dao_ValuesWithQuotesOrSqlAreStoredUnchanged)
{
    // Each text would break a statement built by pasting it into SQL: quotes, an injected DROP, a
    // tautology, a placeholder mark, UTF-8, an embedded NUL (kept by the explicit length 10) and
    // the empty string.
    const std::vector<std::string> texts{
        "it's", R"("quoted")", "'); DROP TABLE \"Note\"; --", "x' OR '1'='1", "?", "K\xC3\xA4se \xE2\x9C\x93",
        std::string("nul\0inside", 10), "",
    };
    NotesDatabase database(Path(), 1);
    database.ExecuteInTransaction([&](SQLiteConnection& db) {
        for (const std::string& text : texts) {
            Note note = MakeNote(text);
            m_dao.Save(db, note);
        }
    });

    const auto notes = StoredNotes();
    // The loop below relies on LoadAll returning rows in the order they were saved.
    ASSERT_EQ(notes.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(notes[i].Text, texts[i]);
}

TEST_F(DatabaseTest, KeyValueHashDao_NoticesValuesChangedOutsidePut)
{
    using Model::KeyValueHashDto;
    NotesDatabase database(Path(), 1);
    database.Create = [](SQLiteConnection& db) { DaoSupport<KeyValueHashDto, std::string>::CreateTable(db); };
    SQLiteConnection& db = database.OpenWritableDatabase();
    // The argument is a salt appended to each value before hashing, as the comparison with the
    // Sha1 of "120-salt" below shows.
    KeyValueHashDao<> dao("-salt");

    EXPECT_TRUE(dao.Put(db, "coins", "120"));
    EXPECT_TRUE(dao.Put(db, "blank", "  "));
    EXPECT_EQ(dao.CreateHash("120"), Veltrix::WinUtils::Utils::CryptoUtils::Sha1("120-salt"));
    EXPECT_EQ(dao.CreateHash(std::nullopt), std::nullopt);

    // The flag asks for the hash check. second is true when the stored hash matches, and nullopt
    // when no check was asked. The whole result is nullopt for a missing key.
    auto coins = dao.Load(db, "coins", true);
    ASSERT_TRUE(coins);
    EXPECT_EQ(coins->second, true);
    EXPECT_EQ(dao.Load(db, "coins", false)->second, std::nullopt);
    EXPECT_EQ(dao.Load(db, "blank", true)->second, true);
    EXPECT_EQ(dao.Load(db, "missing", true), std::nullopt);

    // Changing Value through SQL leaves the old hash in place, so the next checked Load reports
    // false while the row shows 9999 beside the hash of 120.
    db.Execute(R"(UPDATE "KeyValueHashDto" SET "Value" = '9999' WHERE "Key" = ?)", {std::string("coins")});
    coins = dao.Load(db, "coins", true);
    EXPECT_EQ(coins->second, false);
    EXPECT_EQ(coins->first.ToString(),
              "[KeyValueHashDto: Key=coins, Value=9999, Hash=" + Veltrix::WinUtils::Utils::CryptoUtils::Sha1("120-salt") + "]");
}

TEST_F(DatabaseTest, PointsInTime_AreStoredAsTicks_AndReadBackExactly)
{
    using namespace std::chrono;
    NotesDatabase database(Path(), 1);
    database.Create = [](SQLiteConnection& db) { DaoSupport<Stamp, int32_t>::CreateTable(db); };
    SQLiteConnection& db = database.OpenWritableDatabase();
    DaoSupport<Stamp, int32_t> dao;

    // 1 January 2000 UTC plus 0.1234567 s, and 1 January 1900 UTC, before the Unix epoch
    const auto y2000 = sys_days(year(2000) / January / 1) + nanoseconds(123456700);
    const auto y1900 = system_clock::time_point(sys_days(year(1900) / January / 1));
    // The added 123456700 ns end in two zeros, so the time is a whole number of 100 ns units and
    // can be stored without loss.
    Stamp stamp{std::nullopt, y2000, y1900, int64_t{1} << 40, -7};
    dao.Save(db, stamp);

    const auto stored = db.Query(R"(SELECT "At", "Until" FROM "Stamp")").at(0);
    // Both values count 100 ns ticks. The 1900 value, 599266080000000000, is 693595 days of 86400
    // s. The difference between the two values, 31556736001234567, is 36524 days plus the
    // 0.1234567 s that make up the last seven digits of the first.
    EXPECT_EQ(stored.at(0), SqlValue(int64_t{630822816001234567}));
    EXPECT_EQ(stored.at(1), SqlValue(int64_t{599266080000000000}));
    const auto loaded = dao.Load(db, *stamp.Id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->At, y2000);
    EXPECT_EQ(loaded->Until, y1900);
    // 1 << 40 needs more than 32 bits, so this shows Big keeps all 64.
    EXPECT_EQ(loaded->Big, int64_t{1} << 40);
    EXPECT_EQ(loaded->Small, -7);
}

TEST_F(DatabaseTest, StoredValuesThatDoNotFitTheirMember_AreReportedNotReadAsZeroOrCut)
{
    NotesDatabase database(Path(), 1);
    database.Create = [](SQLiteConnection& db) {
        DaoSupport<Stamp, int32_t>::CreateTable(db);
        NoteDao::CreateTable(db);
    };
    SQLiteConnection& db = database.OpenWritableDatabase();
    DaoSupport<Stamp, int32_t> stamps;

    // Each statement stores what the member cannot hold: 2^32 in an int32_t, a fraction, text or
    // NULL in a required int64_t, a date string instead of ticks, a tick count a time_point cannot
    // hold, 2 in a bool, NULL in a required string, and text in a double.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(UPDATE "Stamp" SET "Small" = 4294967296)", "Stamp.Small"},
        {R"(UPDATE "Stamp" SET "Small" = 2.5)", "Stamp.Small"},
        {R"(UPDATE "Stamp" SET "Big" = 'many')", "Stamp.Big"},
        {R"(UPDATE "Stamp" SET "Big" = NULL)", "Stamp.Big"},
        {R"(UPDATE "Stamp" SET "At" = '2026-12-14 12:00:00')", "Stamp.At"},
        {R"(UPDATE "Stamp" SET "Until" = 9223372036854775807)", "Stamp.Until"},
        {R"(UPDATE "Note" SET "Done" = 2)", "Note.Done"},
        {R"(UPDATE "Note" SET "Text" = NULL)", "Note.Text"},
        {R"(UPDATE "Note" SET "Score" = 'high')", "Note.Score"},
    };
    for (const auto& [corruption, column] : cases) {
        // Every case starts from one fresh row in each table, so an earlier corruption cannot be
        // what fails this load.
        stamps.DeleteAll(db);
        m_dao.DeleteAll(db);
        Stamp stamp{std::nullopt, std::chrono::system_clock::now(), std::nullopt, 1, 1};
        stamps.Save(db, stamp);
        Note note = MakeNote("n");
        m_dao.Save(db, note);
        // The UPDATE has no WHERE, so it changes every row, which here is the one row just saved.
        db.Execute(corruption);

        try {
            if (column.starts_with("Stamp"))
                stamps.LoadAll(db);
            else
                m_dao.LoadAll(db);
            ADD_FAILURE() << corruption << " was read";
        } catch (const SQLiteException& e) {
            // The error is DataTypeMismatch and names the table and column, so the bad value can
            // be found from the message alone.
            EXPECT_EQ(e.ResultCode(), SQLiteException::DataTypeMismatch) << corruption;
            EXPECT_NE(std::string(e.what()).find(column), std::string::npos) << e.what();
        }
    }
}
