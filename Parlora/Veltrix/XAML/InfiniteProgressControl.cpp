/*
 * Shows the busy indicator as a modal popup and hides it after an optional delay. Show and
 * HideAsync share m_isVisible and the m_showing counter. A hide remembers the count it started
 * under and stops if a later Show has changed it, so an indicator shown again during a pending
 * hide stays up in the same modal slot. The back-key connection lives from the Show that adds the
 * view to the modal stack until a hide actually removes it.
 */
#include "Parlora/Veltrix/XAML/InfiniteProgressControl.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"

#include <chrono>

namespace Veltrix::XAML {

using Navigation::NavigationManager;
using UI::Animations::AnimationHelper;
using UI::Animations::EasingFunction;

InfiniteProgressControl::InfiniteProgressControl(QQuickItem* parent)
    : UserControl(parent)
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/InfiniteProgressControl.xaml");
    UI::Themes::UITheme::AssignImageSource(GetElement<QQuickItem>("BackgroundImage"),
                                           UI::Themes::UITheme::Values().DefaultFullScreenDialogBackgroundUri);
}

QCoro::Task<> InfiniteProgressControl::ShowAsync()
{
    // Show is synchronous; this coroutine only gives awaiting callers a task.
    Show();
    co_return;
}

void InfiniteProgressControl::Show()
{
    if (m_isVisible)
        return;
    m_isVisible = true;
    ++m_showing;
    if (!parentItem()) {   // not still on screen from a pending hide
        // shared_from_this requires that a std::shared_ptr already owns the control; otherwise it
        // throws.
        NavigationManager::ShowAsModal(shared_from_this());
        m_backPressed = NavigationManager::BackPressed.connect([this](bool& cancel) { OnBackPressed(cancel); });
    }
    // A Show during a pending hide, when the view is still on screen, fades in from 0 all the
    // same.
    AnimationHelper::CreateOpacityAnimation(this, 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
}

QCoro::Task<> InfiniteProgressControl::HideAsync(std::int32_t delayInMiliseconds)
{
    if (!m_isVisible)
        co_return;
    m_isVisible = false;
    // Holds a shared reference, so the control outlives the delay and fade below.
    const auto self = shared_from_this();
    // Example: shown as 1, HideAsync(500) keeps 1; a Show during those 500 ms makes it 2, so this
    // hide returns at the check below and the view stays.
    const auto showing = m_showing;
    if (delayInMiliseconds > 0)
        co_await Runtime::Delay(std::chrono::milliseconds(delayInMiliseconds));
    if (showing != m_showing)
        co_return;   // shown again meanwhile: that showing stays
    AnimationHelper::CreateOpacityAnimation(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
    // Leaves the modal stack only after the fade's full length; a Show during the fade is caught
    // by the second check.
    co_await Runtime::Delay(std::chrono::milliseconds(FadeMilliseconds));
    if (showing != m_showing)
        co_return;
    NavigationManager::HideModalUserControl(this, false);
    m_backPressed.disconnect();
}

void InfiniteProgressControl::Hide(std::int32_t delayInMiliseconds) { Runtime::Forget(HideAsync(delayInMiliseconds)); }

void InfiniteProgressControl::OnBackPressed(bool& cancel)
{
    // A view above this one takes the key; a fading one no longer does.
    if (!m_isVisible || NavigationManager::RootPopup() != this)
        return;
    cancel = true;
    // Delay 0 starts the fade at once; ClosedByBackKey fires before the fade ends.
    Hide(0);
    ClosedByBackKey();
}

} // namespace Veltrix::XAML
