/*
 * Keeps one lazily opened SQLite connection for a subclass. OpenWritableDatabase opens the file,
 * then CreateOrUpgrade compares its user_version with the expected version and runs OnCreate or
 * OnUpgrade in one transaction together with the version write. ExecuteInTransaction work goes
 * through RunInSavepoint, which opens the connection when needed, wraps the work in a savepoint
 * and may close afterwards. m_initing marks the opening phase, during which opening again or
 * closing throws; m_openThreadId is set on open and reset to -1 on a failed open or on close.
 */
#include "platform/WinUtils/Database/DatabaseSupport.h"

#include "platform/WinUtils/Database/Table.h"
#include "platform/WinUtils/Utils/Assert.h"
#include "runtime/Exceptions.h"

#include <unistd.h>

namespace Veltrix::WinUtils::Database {

using Utils::Assert;

namespace {

// A freshly created file reads 0, which CreateOrUpgrade takes as a new database to create.
int32_t ReadUserVersion(SQLiteConnection& db)
{
    int32_t version = 0;
    Detail::FromSql(db.ExecuteScalar("PRAGMA user_version"), version, "user_version");
    return version;
}

void WriteUserVersion(SQLiteConnection& db, int32_t version)
{
    // PRAGMA takes no bound values; the number is formatted from an integer.
    db.Execute("PRAGMA user_version = " + std::to_string(version));
}

} // namespace

DatabaseSupport::DatabaseSupport(std::string databasePath, int32_t version)
    : m_newVersion(version), m_databasePath(std::move(databasePath))
{
    Assert::HasText(m_databasePath, "databasePath");
    Assert::IsTrue(version >= 1, "Version must be >= 1, was {0}", version);
}

DatabaseSupport::~DatabaseSupport() = default;

SQLiteConnection& DatabaseSupport::OpenWritableDatabase()
{
    if (m_database)
        return *m_database;
    Assert::State(!m_initing, "OpenWritableDatabase called recursively");

    m_initing = true;
    m_openThreadId = static_cast<int32_t>(gettid());
    try {
        std::unique_ptr<SQLiteConnection> db = CreateConnection(m_databasePath);
        CreateOrUpgrade(*db);
        // The connection is kept only after the schema step succeeds. A failed open leaves the
        // instance closed, the local connection is destroyed, and the next call tries again from
        // scratch.
        m_database = std::move(db);
    } catch (...) {
        m_openThreadId = -1;
        m_initing = false;
        throw;
    }
    m_initing = false;
    return *m_database;
}

void DatabaseSupport::CreateOrUpgrade(SQLiteConnection& db)
{
    // With expected version 3: stored 0 runs OnCreate, stored 2 runs OnUpgrade(db, 2, 3), stored 5
    // runs OnUpgrade(db, 5, 3), and stored 3 does nothing and opens no transaction.
    const int32_t storedVersion = ReadUserVersion(db);
    if (storedVersion == m_newVersion)
        return;
    db.Execute("BEGIN");
    try {
        if (storedVersion == 0)
            OnCreate(db);
        else
            OnUpgrade(db, storedVersion, m_newVersion);
        WriteUserVersion(db, m_newVersion);
        db.Execute("COMMIT");
    } catch (...) {
        db.RollbackAll();
        throw;
    }
}

void DatabaseSupport::RunInSavepoint(const std::function<void(SQLiteConnection&)>& work, bool closeDatabaseOnFinish)
{
    try {
        SQLiteConnection& db = OpenWritableDatabase();
        const std::string savepoint = db.SaveTransactionPoint();
        try {
            work(db);
            db.Release(savepoint);
        } catch (...) {
            // This rolls back the connection's whole transaction, not just this savepoint, so any
            // enclosing work is undone too.
            db.RollbackAll();
            throw;
        }
    } catch (...) {
        // Close may refuse only while opening, which is the failure already on its way.
        if (closeDatabaseOnFinish && !m_initing)
            Close();
        throw;
    }
    if (closeDatabaseOnFinish)
        Close();
}

SQLiteConnection& DatabaseSupport::RequireOpen()
{
    Assert::State(m_database != nullptr, "The database is not open");
    return *m_database;
}

int32_t DatabaseSupport::Version()
{
    return ReadUserVersion(RequireOpen());
}

void DatabaseSupport::SetVersion(int32_t version)
{
    WriteUserVersion(RequireOpen(), version);
}

void DatabaseSupport::Close()
{
    Assert::State(!m_initing, "Closing during initing");
    if (!m_database)
        return;
    m_database.reset();
    m_openThreadId = -1;
}

std::unique_ptr<SQLiteConnection> DatabaseSupport::CreateConnection(const std::string& databasePath)
{
    return std::make_unique<SQLiteConnection>(databasePath);
}

} // namespace Veltrix::WinUtils::Database
