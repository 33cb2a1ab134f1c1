/*
 * Owns a singly linked chain of gestures and forwards each touch call to its head, which passes it
 * along the chain. AddGesture appends at the tail and points each newly added gesture back at this
 * zone, and the destructor clears those back pointers.
 */
#include "engine/TouchZones/TouchZone.h"

#include "engine/TouchZones/Gesture.h"

namespace Veltrix::Core::TouchZones {

TouchZone::TouchZone(std::shared_ptr<Gesture> gesture, int triggerMiliseconds)
    : triggerClickMiliseconds(triggerMiliseconds)
{
    AddGesture(std::move(gesture));
}

// A gesture kept alive elsewhere (a pending time-out) must not reach a zone that is gone.
TouchZone::~TouchZone()
{
    // Walking the whole chain means any gesture that outlives the zone sees a null zone, and its
    // CancelChain does nothing.
    for (auto g = gesture; g; g = g->next)
        g->zone = nullptr;
}

void TouchZone::AddGesture(std::shared_ptr<Gesture> g)
{
    // A null gesture is ignored.
    if (!g)
        return;
    for (auto held = gesture; held; held = held->next) {
        if (held == g)
            return;   // already in the chain: appending it again would make a loop
    }
    // Adopt runs before linking, so the appended gesture and everything after it belong to this
    // zone.
    Adopt(g);
    if (!gesture) {
        gesture = std::move(g);
        return;
    }
    auto last = gesture;
    while (last->next)
        last = last->next;
    last->next = std::move(g);
}

void TouchZone::Adopt(const std::shared_ptr<Gesture>& first)
{
    for (auto g = first; g; g = g->next)
        g->zone = this;
}

void TouchZone::StartEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    // The head is held for the call; a zone with no gesture ignores touches.
    if (const auto head = gesture)
        head->StartEvent(id, action, x, y);
}

void TouchZone::ProcessEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (const auto head = gesture)
        head->ProcessEvent(id, action, x, y);
}

void TouchZone::CancelEvent(int32_t id)
{
    if (const auto head = gesture)
        head->CancelEvent(id);
}

void TouchZone::CancelEvent(int32_t id, TouchAction action, int32_t x, int32_t y)
{
    if (const auto head = gesture)
        head->CancelEvent(id, action, x, y);
}

} // namespace Veltrix::Core::TouchZones
