#include "network/Promo/Grid/GridOrigin.h"

#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Gleamnet::Promo::Grid {

using WinUtils::Log::Logger;

namespace {

std::string_view GridName(GridOrigin origin)
{
    switch (origin) {
    case GridOrigin::Packaged: return "The packaged grid";
    case GridOrigin::Cached: return "The server's cached grid";
    case GridOrigin::Downloaded: break;
    }
    return "The server's grid";
}

} // namespace

void LogMissingGridEntry(std::string_view tag, GridOrigin origin, std::string_view entry, std::string_view outcome)
{
    constexpr std::string_view line = "{0} has no {1}: {2}";
    if (origin == GridOrigin::Packaged)
        Logger::InfoT(tag, line, GridName(origin), entry, outcome);
    else
        Logger::WarnT(tag, line, GridName(origin), entry, outcome);
}

} // namespace Veltrix::Gleamnet::Promo::Grid
