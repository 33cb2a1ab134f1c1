#pragma once

#include <atomic>

namespace Veltrix::Core::Utils {

// The framework's object-lifetime profiler. Memory is profiled with the sanitizers and
// heap tools here, so only the switch is kept; the listings print nothing.
class MemoryProfilingHelper {
public:
    static constexpr bool TRACK_RESURRECTION = true;

    // Created once on first use; any thread.
    static MemoryProfilingHelper& Instance();

    void StartPeriodicOutput() { isPeriodicOutputActive = true; }
    void StopPeriodicOutput() {}
    template <typename T>
    void Add(const T&) {}
    void PrintAliveReferences() {}
    void PrintAllReferences() {}
    void PrintReferences() {}

    bool IsPeriodicOutputActive() const { return isPeriodicOutputActive; }

private:
    MemoryProfilingHelper() = default;

    std::atomic<bool> isPeriodicOutputActive = false;
};

} // namespace Veltrix::Core::Utils
