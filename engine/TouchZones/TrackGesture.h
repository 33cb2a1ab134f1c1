#pragma once

#include "engine/TouchZones/Gesture.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>

namespace Veltrix::Core::TouchZones {

// Follows the first touch (slot 0) through the zone: TrackStart at its first event, Track
// at each later one until a handler answers false or the touch ends, then TrackStop.
// UI thread only.
class TrackGesture : public Gesture {
public:
    // The last handler's answer decides; without a handler tracking goes on.
    struct LastAnswer {
        using result_type = bool;
        template <typename Iterator>
        bool operator()(Iterator first, Iterator last) const
        {
            std::optional<bool> answer;
            for (; first != last; ++first)
                answer = *first;
            return answer.value_or(true);
        }
    };

    TrackGesture() = default;

    void ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y) override;
    void CancelEvent(int32_t id) override;
    void CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y) override;

    bool Tracking() const { return tracking; }

    boost::signals2::signal<void(int32_t x, int32_t y)> TrackStart;
    // False stops tracking.
    boost::signals2::signal<bool(int32_t x, int32_t y, TouchAction action), LastAnswer> Track;
    boost::signals2::signal<void()> TrackStop;

private:
    void Stop();

    bool tracking = false;
};

} // namespace Veltrix::Core::TouchZones
