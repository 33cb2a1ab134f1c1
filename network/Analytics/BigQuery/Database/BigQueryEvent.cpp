/*
 * Formats a stored analytics event for logs, showing an empty sequence number while the event has
 * not yet been inserted.
 */
#include "network/Analytics/BigQuery/Database/BigQueryEvent.h"

#include "runtime/Format.h"

namespace Veltrix::Gleamnet::Analytics::BigQuery::Database {

std::string BigQueryEvent::ToString() const
{
    return Runtime::Format("[BigQueryEvent: SequenceNumber={0}, Data={1}]",
                           SequenceNumber ? std::to_string(*SequenceNumber) : std::string(), Data);
}

} // namespace Veltrix::Gleamnet::Analytics::BigQuery::Database
