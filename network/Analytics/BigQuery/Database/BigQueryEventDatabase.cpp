/*
 * Opens the on-disk queue of analytics events, with its path under the local storage root, and
 * creates the event table when the file is new. The connection override first creates the parent
 * folder. On the first open of each instance it runs SQLite's quick check. A file SQLite reports
 * as damaged, or one whose check is not "ok", is closed and deleted with its journal files, and a
 * fresh connection is opened in its place. Later opens skip the check, and schema upgrades do
 * nothing.
 */
#include "network/Analytics/BigQuery/Database/BigQueryEventDatabase.h"

#include "platform/WinUtils/Database/SQLiteException.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace Veltrix::Gleamnet::Analytics::BigQuery::Database {

using WinUtils::Log::Logger;

namespace {

// What SQLite finds wrong with the file: not a database, or what its quick check reports.
std::optional<std::string> EventQueueDamage(WinUtils::Database::SQLiteConnection& db)
{
    try {
        const auto verdict = db.ExecuteScalar("PRAGMA quick_check");
        const auto* text = std::get_if<std::string>(&verdict);
        // A plain "ok" means no damage; any other text is returned as the reason, and a non-text
        // result becomes "no verdict".
        if (text && *text == "ok")
            return std::nullopt;
        return text ? *text : std::string("no verdict");
    } catch (const WinUtils::Database::SQLiteException& e) {
        // Only errors marking the file itself as damaged become a verdict; any other SQLite
        // failure propagates to the caller of CreateConnection.
        if (!e.IsDamagedFile())
            throw;
        return std::string(e.what());
    }
}

} // namespace

BigQueryEventDatabase::BigQueryEventDatabase() : DatabaseSupport(CreateDatabasePath(), DbVersion) {}

std::string BigQueryEventDatabase::CreateDatabasePath()
{
    return (Runtime::StorageRoots::LocalFolder() / (std::string(DbName) + ".db")).string();
}

void BigQueryEventDatabase::DeleteDatabase()
{
    const std::string path = CreateDatabasePath();
    // The empty suffix removes the database itself; each removal ignores its own error, such as a
    // missing file, so all four are attempted.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        std::filesystem::remove(path + suffix, ignored);
    }
}

void BigQueryEventDatabase::OnCreate(WinUtils::Database::SQLiteConnection& db)
{
    Logger::InfoT(Tag, "Creating database '{0}' version={1}", DbName, DbVersion);
    BigQueryEventDao::CreateTable(db);
}

std::unique_ptr<WinUtils::Database::SQLiteConnection> BigQueryEventDatabase::CreateConnection(const std::string& databasePath)
{
    std::filesystem::create_directories(std::filesystem::path(databasePath).parent_path());
    auto db = DatabaseSupport::CreateConnection(databasePath);
    // Checked once: the worker closes an idle queue and opens it again for the next event.
    if (std::exchange(m_checked, true))
        return db;
    const auto damage = EventQueueDamage(*db);
    if (!damage)
        return db;
    Logger::WarnT(Tag, "The event queue {0} is damaged ({1}); a new one replaces it", databasePath, *damage);
    // The connection to the damaged file is released before its files are deleted.
    db.reset();
    DeleteDatabase();
    return DatabaseSupport::CreateConnection(databasePath);
}

void BigQueryEventDatabase::OnUpgrade(WinUtils::Database::SQLiteConnection&, std::int32_t, std::int32_t) {}

} // namespace Veltrix::Gleamnet::Analytics::BigQuery::Database
