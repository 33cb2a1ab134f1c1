/*
 * Logs frame-tick failures without a line per tick. Report compares each failure's kind, its stage
 * plus the exception's dynamic type, with the current one. The same kind is only counted, with a
 * count line at most every 60 s of the clock's steady time; a new kind first writes the old kind's
 * count, then is logged in full.
 */
#include "engine/TickFailureLog.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/Clock.h"

namespace Veltrix::Core {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "EngineImpl";
// While one failure goes on, its count is logged at most this often.
constexpr double RepeatLineSeconds = 60;

} // namespace

TickFailureLog::TickFailureLog(std::shared_ptr<Runtime::Clock> clock) : clock(std::move(clock)) {}

TickFailureLog::Kind TickFailureLog::KindOf(const std::exception_ptr& error, int32_t stage)
{
    try {
        // Rethrowing recovers the dynamic type. All non-standard exceptions share typeid(void), so
        // at one stage they count as one kind.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return {stage, typeid(e)};
    } catch (...) {
        return {stage, typeid(void)};
    }
}

void TickFailureLog::Report(const std::exception_ptr& error, int32_t stage)
{
    const Kind reported = KindOf(error, stage);
    const double now = clock->SteadySeconds();
    if (kind == reported) {
        lastError = error;
        ++repeats;
        // E.g. failing every tick from t = 0: a count line at t >= 60, then the next at t >= 120.
        if (now - lastLineSeconds >= RepeatLineSeconds) {
            LogRepeats();
            lastLineSeconds = now;
        }
        return;
    }
    // Runs before kind and lastError are replaced, so the count is logged with the old kind's
    // stage and last exception.
    LogRepeats();
    kind = reported;
    lastError = error;
    lastLineSeconds = now;
    Logger::ErrorT(Tag, error, "A frame tick failed at stage {0}", stage);
}

void TickFailureLog::Flush()
{
    LogRepeats();
    kind.reset();
    lastError = nullptr;
}

void TickFailureLog::LogRepeats()
{
    if (repeats == 0 || !kind)
        return;
    Logger::ErrorT(Tag, lastError, "The frame tick failed the same way {0} more times at stage {1}; the last one:",
                   repeats, kind->Stage);
    repeats = 0;
}

} // namespace Veltrix::Core
