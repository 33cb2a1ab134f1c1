#pragma once

#include "runtime/xaml/DispatcherTimer.h"

#include <cstdint>
#include <optional>

namespace Veltrix::Ads::Model {

// A UI-thread timer that remembers when it was last started, for the load reports.
// Runs on the replaceable clock. UI thread.
class AdDispatcherTimer : public Runtime::Xaml::DispatcherTimer {
public:
    void Start();
    // Whole milliseconds since the last Start (clamped to 32 bits); 0 before the first.
    std::int32_t TimeElapsed() const;

private:
    std::optional<Runtime::Clock::Duration> m_startedAt;
};

} // namespace Veltrix::Ads::Model
