#pragma once

#include "network/Analytics/BigQuery/Database/BigQueryEventDao.h"
#include "platform/WinUtils/Database/DatabaseSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Analytics::BigQuery::Database {

// "bqevents.db" in the local folder: the queue of analytics events waiting for upload.
// Used only from the event worker's serial queue (see DatabaseSupport).
class BigQueryEventDatabase final : public WinUtils::Database::DatabaseSupport {
public:
    static constexpr std::string_view Tag = "BigQueryEventDatabase";
    static constexpr std::string_view DbName = "bqevents";
    static constexpr std::int32_t DbVersion = 1;

    BigQueryEventDatabase();

    const BigQueryEventDao& Dao() const { return m_dao; }

    // The local folder's path combined with "bqevents.db".
    static std::string CreateDatabasePath();
    // Deletes the file and its journals.
    static void DeleteDatabase();

protected:
    void OnCreate(WinUtils::Database::SQLiteConnection& db) override;
    void OnUpgrade(WinUtils::Database::SQLiteConnection& db, std::int32_t oldVersion, std::int32_t newVersion) override;
    // Creates the local folder first when missing. At the first open, a damaged file (no
    // database, or one failing SQLite's quick check) is deleted with its journals and a new
    // queue starts in its place: its events could never be read or sent.
    std::unique_ptr<WinUtils::Database::SQLiteConnection> CreateConnection(const std::string& databasePath) override;

private:
    BigQueryEventDao m_dao;
    bool m_checked = false;
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery::Database
