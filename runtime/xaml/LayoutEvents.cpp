/*
 * Collects what a layout pass notes into one process-wide Pending record and raises it afterwards
 * in a fixed order: SizeChanged for each sized element, then Loaded for each element that entered,
 * then LayoutUpdated for every listener. Items are held through QPointer, so an element destroyed
 * before RaisePending is skipped rather than touched.
 */
#include "runtime/xaml/LayoutEvents.h"

#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Control.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"

#include <QPointer>
#include <QQuickItem>

#include <algorithm>
#include <vector>

namespace Runtime::Xaml {

namespace {

using Items = std::vector<QPointer<QQuickItem>>;

// What the layout passes left to raise. UI thread only.
struct Pending {
    Items sized;
    Items entered;
    Items listeners;
    bool arranged = false;
};

Pending& LayoutState()
{
    static Pending pending;
    return pending;
}

// Linear search keeps each element at most once per list, so an element resized several times in
// one pass gets a single SizeChanged.
void AddOnce(Items& items, QQuickItem& item)
{
    if (std::find(items.begin(), items.end(), &item) == items.end())
        items.emplace_back(&item);
}

void RaiseSizeChanged(QQuickItem& item)
{
    auto* events = Element::FindEvents(&item);
    // Compares against the size last reported, not the size before the pass: a size that goes from
    // 100x20 to 120x20 and back to 100x20 within one pass raises nothing.
    if (!events || events->ReportedSize() == item.size())
        return;
    SizeChangedEventArgs args{events->ReportedSize(), item.size()};
    // The reported size is stored before the handler runs, so the next pass compares against the
    // new size even when the handler throws.
    events->SetReportedSize(item.size());
    InvokeReportingFailure([&] { events->SizeChanged(&item, args); });
}

void RaiseLoaded(QQuickItem& item)
{
    // An element that already left the window again before the events are raised gets no Loaded.
    if (!item.window())
        return;
    // The control's Loaded handler may destroy the item; the guard keeps the element-events lookup
    // from touching it afterwards.
    QPointer<QQuickItem> alive = &item;
    if (auto* control = qobject_cast<Control*>(&item))
        InvokeReportingFailure([&] { control->Loaded(control); });
    if (auto* events = alive ? Element::FindEvents(alive) : nullptr)
        InvokeReportingFailure([&] { events->Loaded(alive); });
}

} // namespace

void LayoutEvents::SizeChanging(QQuickItem& element) { AddOnce(LayoutState().sized, element); }
void LayoutEvents::Entered(QQuickItem& element)
{
    AddOnce(LayoutState().entered, element);
    // An entered element is also noted as sized, so its first size is compared and raised before
    // its Loaded.
    AddOnce(LayoutState().sized, element);
}
void LayoutEvents::Arranged() { LayoutState().arranged = true; }
void LayoutEvents::Listen(QQuickItem& element) { AddOnce(LayoutState().listeners, element); }

bool LayoutEvents::RaisePending()
{
    auto& state = LayoutState();
    // The lists are emptied before any handler runs; elements noted by handlers land in fresh
    // lists for the next call instead of in the ones being walked.
    const Items sized = std::exchange(state.sized, {});
    const Items entered = std::exchange(state.entered, {});
    const bool arranged = std::exchange(state.arranged, false);
    for (const auto& item : sized) {
        if (item)
            RaiseSizeChanged(*item);
    }
    for (const auto& item : entered) {
        if (item)
            RaiseLoaded(*item);
    }
    // Listeners alone do not count: LayoutUpdated is raised only when the pass sized, loaded or
    // arranged something.
    const bool any = arranged || !sized.empty() || !entered.empty();
    if (!any)
        return false;
    // Destroyed listeners are pruned, and the copy below lets a handler call Listen without
    // disturbing the loop.
    std::erase_if(state.listeners, [](const auto& item) { return !item; });
    const Items listeners = state.listeners;
    for (const auto& item : listeners) {
        auto* events = item ? Element::FindEvents(item) : nullptr;
        if (events)
            InvokeReportingFailure([&] { events->LayoutUpdated(item); });
    }
    return true;
}

} // namespace Runtime::Xaml
