#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <typeindex>

namespace Runtime {
class Clock;
}

namespace Veltrix::Core {

// The frame loop's error log, kept from flooding: a failure that comes back every tick
// (a video whose frames do not decode, a state whose idle animation the index lacks)
// would otherwise write a line at every tick. The first failure of a kind (the tick's stage
// and the exception's type) is logged in full; the same kind again is only counted, and
// the count is logged, with the last exception, when another kind fails, on Flush, and
// while the failure goes on at most once a minute. A good tick in between does not end
// a run: a failure that recurs every other frame is still the same failure.
//
// UI thread.
class TickFailureLog {
public:
    explicit TickFailureLog(std::shared_ptr<Runtime::Clock> clock);
    TickFailureLog(const TickFailureLog&) = delete;
    TickFailureLog& operator=(const TickFailureLog&) = delete;

    // A tick failed with `error` at stage `stage`.
    void Report(const std::exception_ptr& error, int32_t stage);
    // Logs the repeats counted since the last line, if any, and forgets the failure, so
    // that the next one is logged in full (the engine calls it when it stops).
    void Flush();

private:
    struct Kind {
        int32_t Stage = 0;
        std::type_index Type = typeid(void);
        bool operator==(const Kind&) const = default;
    };

    static Kind KindOf(const std::exception_ptr& error, int32_t stage);
    void LogRepeats();

    const std::shared_ptr<Runtime::Clock> clock;
    std::optional<Kind> kind;
    std::exception_ptr lastError;
    int64_t repeats = 0;
    double lastLineSeconds = 0;
};

} // namespace Veltrix::Core
