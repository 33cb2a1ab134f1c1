#pragma once

#include <QCoro/QCoroTask>
#include <QQuickItem>

#include <functional>
#include <memory>
#include <string_view>

namespace Veltrix::Utils {

// Helpers on elements. UI thread only.
class FrameworkElementExtensions {
public:
    FrameworkElementExtensions() = delete;

    // Shows the control as a modal view of the current page and completes (with true)
    // when it closes: when it raises Finished (an ISimplePopup), when the current page
    // is left, or, with handleBackPressed, when the back key is pressed while it is the
    // top modal view (the key then goes no further). PopupClosing is fired on the event
    // bus first; then the popup hides (HideAsync) and leaves the modal stack. With a
    // hide delay the task completes at once after PopupClosing and the popup hides that
    // much later. The control stays alive until it has left. A popup whose ShowAsync
    // fails leaves the modal stack at once, and the task fails with its error.
    static QCoro::Task<bool> ShowAsPopupAsync(std::shared_ptr<QQuickItem> control, int delayHideInMiliseconds = 0,
                                              bool handleBackPressed = true);

    // Opacity 1 and hit testing on.
    static void Show(QQuickItem* element);
    // Opacity 0 and hit testing off.
    static void Fade(QQuickItem* element);
    // Takes the element out of its parent panel; nothing without one.
    static void RemoveFromParent(QQuickItem* element);
    // Calls `callback` whenever the named property of the element changes; nothing for
    // a property that does not exist or cannot notify (logged). The callback lives as
    // long as the element.
    static void RegisterForNotification(QQuickItem* element, std::string_view propertyName,
                                        std::function<void()> callback);
    // Scales the element uniformly to the screen's height; with centerHorizontally and
    // a parent wider than zero, moves it right by half the difference between the
    // parent's width and the scaled width.
    static void TransformToFitParentHeight(QQuickItem* element, bool centerHorizontally);
};

} // namespace Veltrix::Utils
