#pragma once

#include <string_view>

namespace Veltrix::Utils {

// Marks points in time for profiling tools. Messages go to the Qt logging category
// "mimblet.profiler" at debug level, which is off unless a trace reader enables it
// (QT_LOGGING_RULES="mimblet.profiler.debug=true"), so writing costs next to nothing
// otherwise. Thread-safe.
class ProfilerLogger {
public:
    static ProfilerLogger& instance();

    // Writes event 1 with the message.
    void Write(std::string_view message) const;

private:
    ProfilerLogger() = default;
};

} // namespace Veltrix::Utils
