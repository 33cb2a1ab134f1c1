/*
 * Shows a control as a modal popup until the first of several close events, and offers small
 * element helpers for opacity, hit testing, parent, property notification and scale.
 * ShowAsPopupAsync connects one shared one-shot result to the popup's Finished signal, the back
 * key and page exit, and awaits it. It then fires PopupClosing and hides the control, either at
 * once or through HideLater after a delay.
 */
#include "platform/Utils/FrameworkElementExtensions.h"

#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/ISimplePopup.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/RenderTransform.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalMapper>
#include <QtDebug>

#include <cmath>

namespace Veltrix::Utils {

namespace {

using Veltrix::Navigation::NavigationManager;

// Waits, hides the popup and takes it off the modal stack.
QCoro::Task<> HideLater(std::shared_ptr<QQuickItem> control, std::chrono::milliseconds delay)
{
    // Runs as a detached task holding the control by shared pointer, so the control lives until it
    // has left the modal stack.
    co_await Runtime::Delay(delay);
    if (auto* popup = dynamic_cast<ISimplePopup*>(control.get()))
        co_await popup->HideAsync();
    NavigationManager::HideModalUserControl(control.get(), false);
}

} // namespace

QCoro::Task<bool> FrameworkElementExtensions::ShowAsPopupAsync(std::shared_ptr<QQuickItem> control,
                                                               int delayHideInMiliseconds, bool handleBackPressed)
{
    Runtime::AssertUiThread();
    auto* popup = dynamic_cast<ISimplePopup*>(control.get());
    // Whichever comes first closes the popup; the others are ignored.
    Runtime::OneShot<bool> closed;
    // Each scoped_connection also drops its connection if the coroutine is destroyed or the show
    // throws.
    boost::signals2::scoped_connection finished;
    boost::signals2::scoped_connection backPressed;
    boost::signals2::scoped_connection pageExit;

    if (popup)
        finished = popup->Finished.connect([closed]() mutable { closed.TrySetResult(true); });
    NavigationManager::ShowAsModal(control);
    if (handleBackPressed) {
        // The control is captured as a raw pointer only to compare it with the top modal view.
        backPressed = NavigationManager::BackPressed.connect([closed, self = control.get()](bool& cancel) mutable {
            // A view above this one takes the key.
            if (NavigationManager::RootPopup() != self)
                return;
            cancel = true;
            closed.TrySetResult(true);
        });
    }
    pageExit = NavigationManager::PageExit.connect([closed](const Navigation::PageType&) mutable { closed.TrySetResult(true); });
    // With no page to show it on, the popup closes at once rather than leaving its caller
    // waiting for a press that can never come.
    if (!control->parentItem())
        closed.TrySetResult(true);

    if (popup) {
        // A popup that fails to show leaves the page again rather than covering it for good.
        try {
            co_await popup->ShowAsync();
        } catch (...) {
            NavigationManager::HideModalUserControl(control.get(), false);
            throw;
        }
    }
    co_await closed;
    // Disconnected before PopupClosing and the hide, so a back press or page change during the
    // hide animation no longer reaches this popup.
    backPressed.disconnect();
    pageExit.disconnect();
    finished.disconnect();

    Parlora::Events::EventBus::Instance().FireEvent(Parlora::Events::CommonEvents::PopupClosing);
    if (delayHideInMiliseconds > 0) {
        // The control is moved into HideLater and this frame's pointer is then empty; the task
        // completes before the hide starts.
        Runtime::Forget(HideLater(std::move(control), std::chrono::milliseconds(delayHideInMiliseconds)));
        co_return true;
    }
    if (popup)
        co_await popup->HideAsync();
    NavigationManager::HideModalUserControl(control.get(), false);
    co_return true;
}

void FrameworkElementExtensions::Show(QQuickItem* element)
{
    element->setOpacity(1.0);
    Runtime::Xaml::Element::SetHitTestVisible(element, true);
}

void FrameworkElementExtensions::Fade(QQuickItem* element)
{
    element->setOpacity(0.0);
    Runtime::Xaml::Element::SetHitTestVisible(element, false);
}

void FrameworkElementExtensions::RemoveFromParent(QQuickItem* element)
{
    Runtime::Xaml::Element::RemoveFromParent(element);
}

void FrameworkElementExtensions::RegisterForNotification(QQuickItem* element, std::string_view propertyName,
                                                         std::function<void()> callback)
{
    const QMetaObject* type = element->metaObject();
    // indexOfProperty takes a null-terminated name, so the view is copied into a std::string
    // first.
    const int index = type->indexOfProperty(std::string(propertyName).c_str());
    if (index < 0 || !type->property(index).hasNotifySignal()) {
        qWarning().noquote() << "No notifying property" << QByteArray(propertyName.data(), int(propertyName.size()))
                             << "on" << type->className();
        return;
    }
    // The mapper (a child of the element, so it goes with it) turns the notify signal,
    // whatever its arguments, into one call.
    auto* mapper = new QSignalMapper(element);
    mapper->setMapping(element, element);
    // The slot is looked up by signature so the QMetaMethod overload of connect can join a notify
    // signal known only at run time; map() takes no arguments, so the signal's arguments are
    // dropped.
    const QMetaMethod map = mapper->metaObject()->method(mapper->metaObject()->indexOfSlot("map()"));
    QObject::connect(element, type->property(index).notifySignal(), mapper, map);
    // The mapper is also the context object, so the connection and captured callback go when the
    // mapper, and with it the element, is destroyed.
    QObject::connect(mapper, &QSignalMapper::mappedObject, mapper, [callback = std::move(callback)](QObject*) { callback(); });
}

void FrameworkElementExtensions::TransformToFitParentHeight(QQuickItem* element, bool centerHorizontally)
{
    const double height = element->height();
    // A zero or negative height would give an infinite or negative scale.
    if (height <= 0)
        return;
    const double scale = CommonUtils::ScreenHeight() / height;
    double offsetX = 0;
    const QQuickItem* parent = element->parentItem();
    if (centerHorizontally && parent && parent->width() > 0)
        offsetX = std::abs(parent->width() - element->width() * scale) / 2;
    Runtime::Xaml::RenderTransform::SetScaleThenTranslate(element, scale, offsetX, 0);
}

} // namespace Veltrix::Utils
