#pragma once

#include "platform/WinUtils/Database/Table.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Veltrix::Gleamnet::Analytics::BigQuery::Database {

// One stored analytics event: its JSON record and the sequence number the database gave
// it when it was inserted (empty until then).
struct BigQueryEvent {
    std::optional<std::int64_t> SequenceNumber;
    std::string Data;

    static constexpr auto Table = WinUtils::Database::MakeTable("BigQueryEvent",
        WinUtils::Database::PrimaryKey("SequenceNumber", &BigQueryEvent::SequenceNumber),
        WinUtils::Database::Field("Data", &BigQueryEvent::Data));

    // "[BigQueryEvent: SequenceNumber=..., Data=...]"
    std::string ToString() const;
};

} // namespace Veltrix::Gleamnet::Analytics::BigQuery::Database
