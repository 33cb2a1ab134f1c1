#pragma once

#include "engine/TouchZones/TouchPoint.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Veltrix::Core::TouchZones {

class TouchZone;

// One link of a zone's gesture chain. Every call passes on to the next gesture of the
// chain; per touch slot the base keeps the number of events seen since the touch entered
// the zone or was cancelled, and the touch's reference point. Ids are touch slots 0..9;
// others are ignored. Coordinates are relative to the zone. UI thread only.
class Gesture : public std::enable_shared_from_this<Gesture> {
public:
    static constexpr int MaxTouches = 10;

    virtual ~Gesture() = default;
    Gesture(const Gesture&) = delete;
    Gesture& operator=(const Gesture&) = delete;

    // A touch entered the zone (coordinates of the listener's element).
    virtual void StartEvent(int32_t id, TouchAction action, int32_t x, int32_t y);
    virtual void ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y);
    // The touch's pattern ends without a release (another gesture took it over).
    virtual void CancelEvent(int32_t id);
    // The touch left the zone, or the pattern ended with a release.
    virtual void CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y);

    std::shared_ptr<Gesture> Next() const { return next; }
    // The zone whose chain holds this gesture; null before it is added and after the
    // zone is gone.
    TouchZone* Zone() const { return zone; }

protected:
    Gesture() = default;

    static bool IsSlot(int32_t id) { return id >= 0 && id < MaxTouches; }
    // Cancels the touch on the owner zone's whole chain, from its head.
    void CancelChain(int32_t id);
    void CancelChain(int32_t id, TouchAction action, int32_t x, int32_t y);

    std::array<int32_t, MaxTouches> nEvents{};
    std::array<int32_t, MaxTouches> sx{};
    std::array<int32_t, MaxTouches> sy{};

private:
    friend class TouchZone;

    std::shared_ptr<Gesture> next;
    TouchZone* zone = nullptr;
};

} // namespace Veltrix::Core::TouchZones
