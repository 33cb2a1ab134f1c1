/*
 * Base link of a gesture chain: each call does its per-slot bookkeeping and hands the same call to
 * the next gesture. StartEvent and CancelEvent zero the slot's event count, ProcessEvent raises
 * it, and CancelChain restarts a cancel from the zone's head.
 */
#include "engine/TouchZones/Gesture.h"

#include "engine/TouchZones/TouchZone.h"

namespace Veltrix::Core::TouchZones {

void Gesture::StartEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!IsSlot(id))
        return;
    nEvents[id] = 0;
    // Copying next holds the following gesture for the duration of the call.
    if (const auto following = next)
        following->StartEvent(id, action, x, y);
}

void Gesture::ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!IsSlot(id))
        return;
    nEvents[id] += 1;
    if (const auto following = next)
        following->ProcessEvent(id, action, x, y);
}

void Gesture::CancelEvent(int32_t id)
{
    if (!IsSlot(id))
        return;
    // Followers hear the cancel first. The count is zeroed afterwards, so the next ProcessEvent
    // counts as the touch's first.
    if (const auto following = next)
        following->CancelEvent(id);
    nEvents[id] = 0;
}

void Gesture::CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!IsSlot(id))
        return;
    if (const auto following = next)
        following->CancelEvent(id, action, x, y);
    nEvents[id] = 0;
}

void Gesture::CancelChain(int32_t id)
{
    if (!zone)
        return;
    // Starting from the head cancels the gestures before this one as well as this one and those
    // after it. Without a zone, as after its destruction, nothing is cancelled.
    if (const auto head = zone->Head())
        head->CancelEvent(id);
}

void Gesture::CancelChain(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (!zone)
        return;
    if (const auto head = zone->Head())
        head->CancelEvent(id, action, x, y);
}

} // namespace Veltrix::Core::TouchZones
