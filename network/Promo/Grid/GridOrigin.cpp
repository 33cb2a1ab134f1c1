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
    if (sentenceStart)
        name[0] = 'T';
    return name;
}

} // namespace

void LogMissingGridEntry(std::string_view tag, GridOrigin origin, std::string_view entry, std::string_view outcome)
{
    constexpr std::string_view line = "{0} has no {1}: {2}";
    if (origin != GridOrigin::Downloaded)
        Logger::InfoT(tag, line, GridName(origin, true), entry, outcome);
    else
        Logger::WarnT(tag, line, GridName(origin, true), entry, outcome);
}

void LogUnusableGridEntry(std::string_view tag, GridOrigin origin, std::string_view entry, std::string_view problem,
                          std::string_view outcome)
{
    constexpr std::string_view line = "In {0}, {1} {2}: {3}";
    if (UnusableGridEntryLevel(origin) == Logger::LogLevel::INFO)
        Logger::InfoT(tag, line, GridName(origin, false), entry, problem, outcome);
    else
        Logger::WarnT(tag, line, GridName(origin, false), entry, problem, outcome);
}

Logger::LogLevel UnusableGridEntryLevel(GridOrigin origin)
{
    return origin == GridOrigin::Cached ? Logger::LogLevel::INFO : Logger::LogLevel::WARN;
}

void LogUnusableGridData(std::string_view tag, GridOrigin origin, std::string_view reason)
{
    Logger::WarnT(tag, "{0} is not used: {1}", GridName(origin, true), reason);
}

} // namespace Veltrix::Gleamnet::Promo::Grid
