/*
 * Opens the gallery address taken from the grid's value in the desktop's browser when the button
 * is pressed. The constructor cleans and checks the address in UpdateUri, and UpdateVisibility
 * then shows the button only if a link was kept. A press hands OpenLink to the task runner without
 * waiting for it. OpenLink holds m_actionInProgress through a LaunchSettleTime delay, so repeated
 * presses launch the browser once.
 */
#include "recording/UI/VideoGalleryButton.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/tasks/Delay.h"

#include <QPointer>

#include <chrono>
#include <string_view>

namespace Veltrix::UI {

using Runtime::Xaml::Visibility;

namespace {

constexpr const char* VideoGalleryButtonTag = "VideoGalleryButton";

std::string WithoutMarker(std::string address)
{
    static constexpr std::string_view Marker = "://vxurl";
    for (auto at = address.find(Marker); at != std::string::npos; at = address.find(Marker, at + 3))
        address.replace(at, Marker.size(), "://");
    return address;
}

} // namespace

VideoGalleryButton::VideoGalleryButton(const std::string& address, QQuickItem* parent) : ImageButton(parent)
{
    RegisterDefaultTemplate("VideoGalleryButton", std::string(DefaultTemplateFolder) + "/ImageButton.qml");
    SetDefaultStyleKey("VideoGalleryButton");
    PressedDown.connect([this](ImageButton*, PressedEventArgs& e) { OnPressedDown(e); });
    ApplyThemes();
    // UpdateUri runs before UpdateVisibility, which needs the link to show the button.
    UpdateUri(address);
    UpdateVisibility();
}

void VideoGalleryButton::UpdateUri(const std::string& address)
{
    // An empty address keeps any earlier link rather than clearing it.
    if (address.empty())
        return;
    std::string link = WithoutMarker(address);
    // Only web pages open from the grid's value: an address of any other scheme (a file, a
    // custom handler) or one that is not absolute is refused.
    if (!WinUtils::Web::Url::IsWebPageAddress(link)) {
        WinUtils::Log::Logger::WarnT(VideoGalleryButtonTag, "The gallery address is not a web address and is ignored");
        return;
    }
    m_linkUri = std::move(link);
}

void VideoGalleryButton::UpdateVisibility()
{
    // All three must hold; the age gate result is compared as an integer with Passed.
    const bool shown = m_linkUri && !Parlora::ParloraApplicationSettings::IsChildMode()
        && XAML::AgeGateControl::CurrentAgeGateResult() == static_cast<std::int32_t>(XAML::AgeGateResult::Passed);
    SetVisibility(shown ? Visibility::Visible : Visibility::Collapsed);
}

void VideoGalleryButton::ApplyThemes()
{
    // The default picture is set first so the theme's picture, when it has one, replaces it.
    SetSource(DefaultImageUri);
    Themes::UITheme::AssignSource(this, Themes::UITheme::Values().VideoGalleryButtonImageUri);
}

void VideoGalleryButton::OnPressedDown(PressedEventArgs& e)
{
    // The press is marked handled even when there is no link to open.
    e.SetHandled(true);
    if (!m_linkUri)
        return;
    Runtime::Forget(OpenLink());
}

// Not awaited: what fails in here is logged, and the button may be gone after any wait.
QCoro::Task<> VideoGalleryButton::OpenLink()
{
    // Without a connection a notice shows, and the task waits for it to close without touching the
    // button or setting the guard.
    if (!Utils::CommonUtils::IsInternetConnectionAvailable()) {
        auto notification = XAML::PopupNotification::ShowUntilClosed(
            Parlora::Localization::LocalizationManager::NoInternetConnection(), -1);
        co_await std::move(notification);
        co_return;
    }
    if (m_actionInProgress)
        co_return;
    m_actionInProgress = true;
    if (!WinUtils::Launcher::LaunchUri(*m_linkUri))
        WinUtils::Log::Logger::WarnT(VideoGalleryButtonTag, "The gallery address was not opened");
    // The desktop takes a moment to bring the browser up: presses meanwhile open nothing more.
    QPointer<VideoGalleryButton> self(this);
    co_await Runtime::Delay(LaunchSettleTime);
    if (self)
        self->m_actionInProgress = false;
}

} // namespace Veltrix::UI
