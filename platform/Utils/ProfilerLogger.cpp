/*
 * Writes profiling marks as debug messages of the "mimblet.profiler" Qt logging category, through
 * one shared instance.
 */
#include "platform/Utils/ProfilerLogger.h"

#include <QLoggingCategory>

namespace Veltrix::Utils {

namespace {
Q_LOGGING_CATEGORY(profilerCategory, "mimblet.profiler", QtInfoMsg)
constexpr int messageEventId = 1;
} // namespace

ProfilerLogger& ProfilerLogger::instance()
{
    static ProfilerLogger logger;
    return logger;
}

void ProfilerLogger::Write(std::string_view message) const
{
    // %.*s with an explicit length, because a string_view need not end in NUL.
    qCDebug(profilerCategory, "event %d: %.*s", messageEventId, static_cast<int>(message.size()), message.data());
}

} // namespace Veltrix::Utils
