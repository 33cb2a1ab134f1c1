#pragma once

#include "platform/PCL/Diagnostics/TimePointStopwatch.h"

#include <memory>
#include <string>

namespace PlatformPCL::Diagnostics {

// Named stopwatches and debug output switches for diagnosis. The stopwatches live for the
// process. For single-threaded diagnostic use.
class DebugHelper {
public:
    DebugHelper() = delete;

    // The stopwatch registered under `id`, made (and started) on first use.
    static TimePointStopwatch& Watch(const std::string& id);
    static TimePointStopwatch& DefaultStopwatch();

    static bool LoggerEnabled();
    static void SetLoggerEnabled(bool value);

    // Debug output, which this build does not write.
    template <typename... Args>
    static void WriteLine(const Args&...) {}
    template <typename... Args>
    static void WriteLineIf(bool, const Args&...) {}
};

} // namespace PlatformPCL::Diagnostics
