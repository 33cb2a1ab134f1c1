/*
 * Turns a grid's origin into the wording and log level of one-line reports about missing or
 * unusable grid entries and unusable grid text. Each function names the grid through GridName and
 * picks its level from the origin.
 */
#include "network/Promo/Grid/GridOrigin.h"

#include "platform/WinUtils/Log/Logger.h"

#include <string>

namespace Veltrix::Gleamnet::Promo::Grid {

using WinUtils::Log::Logger;

namespace {

// "the packaged grid", "the server's cached grid" or "the server's grid".
std::string GridName(GridOrigin origin, bool sentenceStart)
{
    std::string name;
    switch (origin) {
    case GridOrigin::Packaged: name = "the packaged grid"; break;
    case GridOrigin::Cached: name = "the server's cached grid"; break;
    case GridOrigin::Downloaded: name = "the server's grid"; break;
    }
    // Every name begins with "the", so replacing the first letter yields "The server's grid" at a
    // sentence's start.
    if (sentenceStart)
        name[0] = 'T';
    return name;
}

} // namespace

void LogMissingGridEntry(std::string_view tag, GridOrigin origin, std::string_view entry, std::string_view outcome)
{
    // Only a grid downloaded in this run warns; cached and packaged grids log as information.
    const auto level = origin == GridOrigin::Downloaded ? Logger::LogLevel::WARN : Logger::LogLevel::INFO;
    Logger::At(level, tag, "{0} has no {1}: {2}", GridName(origin, true), entry, outcome);
}

void LogUnusableGridEntry(std::string_view tag, GridOrigin origin, std::string_view entry, std::string_view problem,
                          std::string_view outcome)
{
    Logger::At(UnusableGridEntryLevel(origin), tag, "In {0}, {1} {2}: {3}", GridName(origin, false), entry, problem, outcome);
}

Logger::LogLevel UnusableGridEntryLevel(GridOrigin origin)
{
    // Unlike LogMissingGridEntry, only a cached grid is information here, so the packaged grid
    // warns.
    return origin == GridOrigin::Cached ? Logger::LogLevel::INFO : Logger::LogLevel::WARN;
}

void LogUnusableGridData(std::string_view tag, GridOrigin origin, std::string_view reason)
{
    // Always a warning, whatever the origin.
    Logger::WarnT(tag, "{0} is not used: {1}", GridName(origin, true), reason);
}

} // namespace Veltrix::Gleamnet::Promo::Grid
