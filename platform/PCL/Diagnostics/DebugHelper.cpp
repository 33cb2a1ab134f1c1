/*
 * Holds process-wide diagnostic state in file and function-local statics: named stopwatches in a
 * map, a default stopwatch and the logger switch that LoggerEnabled and SetLoggerEnabled read and
 * write.
 */
#include "platform/PCL/Diagnostics/DebugHelper.h"

#include <map>

namespace PlatformPCL::Diagnostics {

namespace {

bool loggerEnabled = true;

std::map<std::string, std::unique_ptr<TimePointStopwatch>>& Watches()
{
    static std::map<std::string, std::unique_ptr<TimePointStopwatch>> watches;
    return watches;
}

} // namespace

TimePointStopwatch& DebugHelper::Watch(const std::string& id)
{
    // Indexing the map inserts an empty pointer for a new id, which is filled just below, so each
    // id gets one stopwatch, started at its first lookup.
    auto& watch = Watches()[id];
    if (!watch)
        watch = std::make_unique<TimePointStopwatch>();
    return *watch;
}

TimePointStopwatch& DebugHelper::DefaultStopwatch()
{
    static TimePointStopwatch stopwatch;
    return stopwatch;
}

bool DebugHelper::LoggerEnabled()
{
    return loggerEnabled;
}

void DebugHelper::SetLoggerEnabled(bool value)
{
    loggerEnabled = value;
}

} // namespace PlatformPCL::Diagnostics
