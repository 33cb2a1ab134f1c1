#include "network/Analytics/BigQuery/Database/BigQueryEventDatabase.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/storage/StorageRoots.h"

#include <filesystem>

namespace Veltrix::Gleamnet::Analytics::BigQuery::Database {

using WinUtils::Log::Logger;

BigQueryEventDatabase::BigQueryEventDatabase() : DatabaseSupport(CreateDatabasePath(), DbVersion) {}

std::string BigQueryEventDatabase::CreateDatabasePath()
{
    return (Runtime::StorageRoots::LocalFolder() / (std::string(DbName) + ".db")).string();
}

void BigQueryEventDatabase::DeleteDatabase()
{
    std::error_code ignored;
    std::filesystem::remove(CreateDatabasePath(), ignored);
}

void BigQueryEventDatabase::OnCreate(WinUtils::Database::SQLiteConnection& db)
{
    Logger::InfoT(Tag, "Creating database '{0}' version={1}", DbName, DbVersion);
    BigQueryEventDao::CreateTable(db);
}

std::unique_ptr<WinUtils::Database::SQLiteConnection> BigQueryEventDatabase::CreateConnection(const std::string& databasePath)
{
    std::filesystem::create_directories(std::filesystem::path(databasePath).parent_path());
    return DatabaseSupport::CreateConnection(databasePath);
}

void BigQueryEventDatabase::OnUpgrade(WinUtils::Database::SQLiteConnection&, std::int32_t, std::int32_t) {}

} // namespace Veltrix::Gleamnet::Analytics::BigQuery::Database
