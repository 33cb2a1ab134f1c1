/*
 * Follows the touch in slot 0: its first event starts tracking, later ones go to Track, and Up or
 * a false answer goes to CancelChain, before the base gesture sees every event.
 */
#include "engine/TouchZones/TrackGesture.h"

namespace Veltrix::Core::TouchZones {

void TrackGesture::ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (id == 0) {
        const bool starting = !tracking;
        if (starting) {
            tracking = true;
            TrackStart(x, y);
        }
        // An opening event gets no Track call, and an opening Up still cancels at once.
        if (action == TouchAction::Up)
            CancelChain(0, TouchAction::Up, x, y);
        else if (!starting && !Track(x, y, action))
            CancelChain(0, action, x, y);
    }
    Gesture::ProcessEvent(id, action, x, y);
}

void TrackGesture::CancelEvent(int32_t id)
{
    Stop();
    Gesture::CancelEvent(id);
}

void TrackGesture::CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    Stop();
    Gesture::CancelEvent(id, action, x, y);
}

// Clears the flag before TrackStop, so handlers already see Tracking() as false.
void TrackGesture::Stop()
{
    tracking = false;
    TrackStop();
}

} // namespace Veltrix::Core::TouchZones
