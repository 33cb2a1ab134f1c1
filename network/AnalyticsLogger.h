#pragma once

#include <string>

namespace Veltrix::Gleamnet {

// A third-party analytics facade that this app does not use: every call is accepted and
// does nothing. Any thread.
class AnalyticsLogger {
public:
    AnalyticsLogger() = delete;

    static void Initialize(const std::string& /*apiKey*/) {}
    static void LogEvent(const std::string& /*eventName*/) {}
    static void LogEvent(const std::string& /*eventName*/, const std::string& /*eventParam1*/,
                         const std::string& /*eventParam2*/)
    {
    }
    static void LogTimedEvent(const std::string& /*eventName*/, const std::string& /*eventParam1*/,
                              const std::string& /*eventParam2*/)
    {
    }
};

} // namespace Veltrix::Gleamnet
