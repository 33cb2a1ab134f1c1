/*
 * A press start either toggles the child-mode control or launches OpenInfoMenu without awaiting
 * it. The coroutine blocks reentry with m_pressed and waits briefly. It then tells GameScreenHost
 * the game screen is left, shows the info popup and restores the game screen. When child mode was
 * switched on during the menu, it finally shows a notification bubble.
 */
#include "Parlora/Veltrix/UI/InfoButton.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/XAML/Info.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"

#include <chrono>

namespace Veltrix::UI {

using namespace std::chrono_literals;
using Parlora::ParloraApplicationSettings;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

constexpr const char* Reason = "InfoMenu";

void Track(const char* event)
{
    // The tracker may be absent; events are then dropped.
    if (const auto tracker = Parlora::Events::EventTracker::Instance())
        tracker->AddEvent("screen-info", event);
}

} // namespace

InfoButton::InfoButton(QQuickItem* parent) : ImageButton(parent)
{
    SetDefaultStyleKey("InfoButton");
    // Opens on press start, not on release.
    PressedDown.connect([this](ImageButton*, PressedEventArgs&) { OpenInfo(); });
}

void InfoButton::SetChildModeOffUI(QQuickItem* control)
{
    m_childModeOffUI = control;
    // A null control clears the link and changes no visibility.
    if (control)
        Element::SetVisibility(control, ParloraApplicationSettings::IsChildMode() ? Visibility::Visible : Visibility::Collapsed);
}

void InfoButton::OpenInfo()
{
    if (PreventDefaults)
        return;
    // In child mode the button only toggles the control; the menu stays closed.
    if (m_childModeOffUI && ParloraApplicationSettings::IsChildMode()) {
        const bool visible = Element::GetVisibility(m_childModeOffUI) == Visibility::Visible;
        Element::SetVisibility(m_childModeOffUI, visible ? Visibility::Collapsed : Visibility::Visible);
        return;
    }
    Runtime::Forget(OpenInfoMenu());
}

// Not awaited: what fails in here is logged, and the button may be gone after any wait.
QCoro::Task<> InfoButton::OpenInfoMenu()
{
    // Presses while a menu is already pending or open return here; the flag is cleared after the
    // menu, even after a failure.
    if (m_pressed)
        co_return;
    m_pressed = true;
    // Guards the flag reset: after the awaits the button may have been destroyed.
    QPointer<InfoButton> self(this);
    bool childModeTurnedOn = false;
    try {
        co_await Runtime::Delay(200ms);
        const bool wasChildMode = ParloraApplicationSettings::IsChildMode();
        GameScreenHost::LeaveGameScreen(Reason);
        Track("screen-enter");
        // A menu that fails still gives the game screen back.
        try {
            co_await XAML::Info::ShowAsPopupAsync();
        } catch (...) {
            GameScreenHost::EnterGameScreen(Reason);
            throw;
        }
        Track("screen-exit");
        GameScreenHost::EnterGameScreen(Reason);
        GameScreenHost::InfoMenuClosed();
        // Compared with the mode read before the menu, so only a switch made inside the menu
        // triggers the bubble.
        childModeTurnedOn = ParloraApplicationSettings::IsChildMode() && !wasChildMode;
    } catch (const std::exception& e) {
        WinUtils::Log::FailureLog::Write(WinUtils::Log::Logger::LogLevel::ERROR, "InfoButton", e, "The info menu failed");
    } catch (...) {
        // Whatever the menu threw, the button must open it again next time.
        WinUtils::Log::Logger::ErrorT("InfoButton", "The info menu failed with an unknown error");
    }
    if (self)
        self->m_pressed = false;
    if (!childModeTurnedOn)
        co_return;
    // Made in its own statement: a temporary inside a co_await expression is not safe
    // with this compiler.
    auto bubble = XAML::PopupNotification::Show(Parlora::Localization::LocalizationManager::GetString("ChildmodeBubble"), 10000);
    co_await std::move(bubble);
}

} // namespace Veltrix::UI
