#include "network/Analytics/BigQuery/BigQueryTracker.h"

namespace Veltrix::Gleamnet::Analytics::BigQuery {

void BigQueryTracker::AddEvent(const std::string&, const std::string&, std::int32_t, std::optional<std::int32_t>,
                               const std::string&, const std::string&, std::optional<std::int64_t>,
                               std::optional<std::int64_t>, const std::string&, const std::string&, bool)
{
}

bool BigQueryTracker::SendEventsToBackend(bool, bool) { return false; }

} // namespace Veltrix::Gleamnet::Analytics::BigQuery
