#pragma once

#include "network/Analytics/BigQuery/Database/BigQueryEvent.h"
#include "platform/WinUtils/Database/Dao/DaoSupport.h"

#include <cstdint>

namespace Veltrix::Gleamnet::Analytics::BigQuery::Database {

// The stored events, oldest (lowest sequence number) first.
class BigQueryEventDao : public WinUtils::Database::Dao::DaoSupport<BigQueryEvent, std::int64_t> {
public:
    // Deletes every event numbered `sequenceNumber` or lower; returns how many there were.
    int DeleteUpTo(WinUtils::Database::SQLiteConnection& db, std::int64_t sequenceNumber) const
    {
        return db.Execute("DELETE FROM \"BigQueryEvent\" WHERE \"SequenceNumber\" <= ?", {sequenceNumber});
    }
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery::Database
