#pragma once

#include "platform/WinUtils/Log/Logger.h"

#include <string_view>

namespace Veltrix::Gleamnet::Promo::Grid {

// Where a grid that a consumer is handed came from.
enum class GridOrigin {
    Packaged,     // the package's grid: no grid server is configured and none gave a grid before
    Cached,       // a server's grid kept from an earlier run
    Downloaded,   // a server's grid received in this run
};

// Says in one line that the grid lacks an entry and what the app does without it:
// "<the grid> has no <entry>: <outcome>". A warning for a server's grid as it arrives, whose
// operator has to add the entry; information for a server's grid read again from the cache,
// whose download was warned of already, and for the packaged grid, which holds only what a
// new player needs, so nothing is wrong. Any thread.
void LogMissingGridEntry(std::string_view tag, GridOrigin origin, std::string_view entry, std::string_view outcome);

// Says in one line that an entry of the grid is there but cannot be used (of another kind,
// say) and what the app does instead: "In <the grid>, <entry> <problem>: <outcome>"
// (problem: "is not a time", say). A warning for a server's grid as it arrives and for the
// packaged grid, which should hold no such entry; information for a server's grid read
// again from the cache, whose download was warned of already. Bad data of a server is
// never an error: the app goes on without the entry. Any thread.
void LogUnusableGridEntry(std::string_view tag, GridOrigin origin, std::string_view entry, std::string_view problem,
                          std::string_view outcome);
// The level at which an entry of the grid that cannot be used is said (as
// LogUnusableGridEntry says it): for the lines of a grid's reader that speaks in its own
// words.
WinUtils::Log::Logger::LogLevel UnusableGridEntryLevel(GridOrigin origin);

// Says in one warning why a grid's text is not used at all, naming the grid: "The server's
// cached grid is not used: <reason>". Any thread.
void LogUnusableGridData(std::string_view tag, GridOrigin origin, std::string_view reason);

} // namespace Veltrix::Gleamnet::Promo::Grid
