/*
 * Constructing an element's events registers the element with LayoutEvents::Listen; destruction
 * does nothing more.
 */
#include "runtime/xaml/ElementEvents.h"

#include "runtime/xaml/LayoutEvents.h"

#include <QQuickItem>

namespace Runtime::Xaml {

ElementEvents::ElementEvents(QQuickItem& element) { LayoutEvents::Listen(element); }

ElementEvents::~ElementEvents() = default;

} // namespace Runtime::Xaml
