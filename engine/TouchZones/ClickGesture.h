#pragma once

#include "engine/TouchZones/Gesture.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/signal.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Veltrix::Core::TouchZones {

// A tap: a touch that goes down in the zone and stays within 15 pixels of where it went
// down clicks when it is lifted within the zone's trigger time plus 100 ms, or 200 ms
// after it went down while it is held. Release follows every touch that did not click on
// its release, and every touch that leaves the zone or ends after a click. UI thread only
// (the 200 ms check resumes there).
class ClickGesture : public Gesture {
public:
    static constexpr int ClickRangeMiliseconds = 100;
    static constexpr int ClickRangeSquare = 225;
    static constexpr std::chrono::milliseconds ClickCheckDelay{200};

    ClickGesture() = default;

    void StartEvent(int32_t id, TouchAction action, int32_t x, int32_t y) override;
    void ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y) override;
    void CancelEvent(int32_t id) override;
    void CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y) override;

    boost::signals2::signal<void(ClickGesture& sender)> Click;
    boost::signals2::signal<void(ClickGesture& sender)> Release;

private:
    bool ClickPending(int32_t id) const { return clickTime[id] != 0; }
    int ClickWindowMiliseconds() const;
    void CheckClickAfterTimeout(std::chrono::milliseconds delay, int32_t id);
    // Clicks when the press that started the check is still pending. What the handlers
    // throw is logged here: a time-out has no caller to hand it to.
    static QCoro::Task<> ClickAfterTimeout(std::weak_ptr<Gesture> gesture, std::chrono::milliseconds delay,
                                           int32_t id, int64_t pressTime);
    void ClickIfStillPending(int32_t id, int64_t pressTime);

    // When each slot's press went down (milliseconds); 0 = no click pending.
    std::array<int64_t, MaxTouches> clickTime{};
};

} // namespace Veltrix::Core::TouchZones
