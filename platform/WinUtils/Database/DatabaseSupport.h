#pragma once

#include "platform/WinUtils/Database/SQLiteConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Veltrix::WinUtils::Database {

// The base of every local database: a file whose schema version lives in SQLite's
// user_version. The connection opens on first use; a new file is created by OnCreate, an
// older (or newer) one brought to the expected version by OnUpgrade, each in one
// transaction together with the version write, so a failed step leaves the file as it
// was.
//
// Takes no lock: the owner runs one call at a time (a serial task queue), on any thread
// but the UI thread (every call may touch the disk).
class DatabaseSupport {
public:
    // Throws ArgumentNullException for an empty path and ArgumentException for a version
    // below 1. Opens nothing.
    DatabaseSupport(std::string databasePath, int32_t version);
    virtual ~DatabaseSupport();

    DatabaseSupport(const DatabaseSupport&) = delete;
    DatabaseSupport& operator=(const DatabaseSupport&) = delete;

    const std::string& DatabasePath() const { return m_databasePath; }

    // The open connection, opening (and creating or upgrading) the file first when
    // closed. Called again from OnCreate or OnUpgrade, it throws InvalidOperationException.
    SQLiteConnection& OpenWritableDatabase();

    // Runs `function` with the connection inside a savepoint of its own (nested in any
    // open one) and returns its result. When the function or the release fails, the whole
    // transaction of the connection is rolled back, every enclosing savepoint included,
    // and the failure reaches the caller. With closeDatabaseOnFinish the database is
    // closed afterwards, on failure too.
    template <typename Function>
        requires std::invocable<Function&, SQLiteConnection&>
    auto ExecuteInTransaction(Function&& function, bool closeDatabaseOnFinish = false)
        -> std::invoke_result_t<Function&, SQLiteConnection&>
    {
        using Result = std::invoke_result_t<Function&, SQLiteConnection&>;
        if constexpr (std::is_void_v<Result>) {
            RunInSavepoint(function, closeDatabaseOnFinish);
        } else {
            std::optional<Result> result;
            RunInSavepoint([&](SQLiteConnection& db) { result.emplace(function(db)); }, closeDatabaseOnFinish);
            return std::move(*result);
        }
    }

    // PRAGMA user_version of the open connection; InvalidOperationException when closed.
    int32_t Version();
    void SetVersion(int32_t version);

    // Closes the connection when open; InvalidOperationException while opening.
    void Close();
    // No thread check is made: the owner serialises the calls.
    void CheckThread() const {}

protected:
    // Creates the schema in a new, empty database.
    virtual void OnCreate(SQLiteConnection& db) = 0;
    // Brings a schema at oldVersion (lower or higher) to newVersion.
    virtual void OnUpgrade(SQLiteConnection& db, int32_t oldVersion, int32_t newVersion) = 0;
    // A hook the base never calls.
    virtual void OnOpen(SQLiteConnection& db) { (void)db; }
    // Opens a connection to the file, creating it when missing.
    virtual std::unique_ptr<SQLiteConnection> CreateConnection(const std::string& databasePath);

    // The id of the thread that opened the connection; -1 while closed. Not checked.
    int32_t OpenThreadId() const { return m_openThreadId; }

private:
    void RunInSavepoint(const std::function<void(SQLiteConnection&)>& work, bool closeDatabaseOnFinish);
    void CreateOrUpgrade(SQLiteConnection& db);
    SQLiteConnection& RequireOpen();

    std::unique_ptr<SQLiteConnection> m_database;
    int32_t m_openThreadId = -1;
    int32_t m_newVersion;
    bool m_initing = false;
    std::string m_databasePath;
};

} // namespace Veltrix::WinUtils::Database
