#include "ads/UI/VideoClipPage.h"

#include "ads/VideoClipProvider.h"
#include "ads/VideoClips/VideoClipManager.h"
#include "ads/VideoClips/VideoClipPlayer.h"
#include "platform/Navigation/Frame.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Window.h"

#include <QPointer>

#include <utility>

namespace Veltrix::UI {

using Navigation::NavigationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using WinUtils::Log::Logger;

VideoClipPage::VideoClipPage()
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/UI/VideoClipPage.xaml");
    debugGrid = GetElement<QQuickItem>("debugGrid");
    m_watchButton = GetElement<Runtime::Xaml::Button>("WatchButton");
    m_skipButton = GetElement<Runtime::Xaml::Button>("SkipButton");
    Element::SetVisibility(debugGrid, Visibility::Collapsed);
    m_watchClick = m_watchButton->Click.connect([this](Runtime::Xaml::Button&) { DebugButtonPressed(true); });
    m_skipClick = m_skipButton->Click.connect([this](Runtime::Xaml::Button&) { DebugButtonPressed(false); });
    NavigationManager::RegisterPage(this, GetElement<QQuickItem>("LayoutRoot"));
    debugProvider = NavigationManager::GetArgumentByName<std::shared_ptr<Core::VideoClipProvider>>(DebugProviderKey);
    VideoClipManager = NavigationManager::GetArgumentByName<std::shared_ptr<Ads::VideoClips::VideoClipManager>>(ManagerKey);
    // Once the frame shows this page: a play that ends at once then finds it there.
    Runtime::PostToUiThread([self = QPointer<VideoClipPage>(this)] {
        if (self)
            self->OnNavigatedTo();
    });
}

VideoClipPage::~VideoClipPage() = default;

void VideoClipPage::Install(Core::VideoClipProvider& provider)
{
    provider.SetShowPageHandler([](std::shared_ptr<Ads::VideoClips::VideoClipManager> manager,
                                   std::shared_ptr<Core::VideoClipProvider> debug) {
        NavigationManager::NavigateTo<VideoClipPage>(
            Navigation::TransitionArguments{{ManagerKey, std::move(manager)}, {DebugProviderKey, std::move(debug)}});
    });
    provider.SetClipPlayer(&Ads::VideoClips::VideoClipPlayer::Play);
}

void VideoClipPage::OnNavigatedTo()
{
    Logger::DebugT(Tag, "Opening video clip video");
    if (debugProvider) {
        Element::SetVisibility(debugGrid, Visibility::Visible);
        return;
    }
    if (!VideoClipManager) {
        Logger::WarnT(Tag, "No clip to show");
        GoBackFromClipPage();
        return;
    }
    m_completion = VideoClipManager->OnVideoClipCompletion.connect(
        [this](const std::string& sender, std::int32_t amount) { OnVideoClipCompletion(sender, amount); });
    if (!VideoClipManager->PlayVideoClip()) {
        // No clip was started, so no end will come.
        m_completion.disconnect();
        GoBackFromClipPage();
    }
}

// The thread of the clip's end report (the UI thread for our client).
void VideoClipPage::OnVideoClipCompletion(const std::string&, std::int32_t)
{
    Logger::DebugT(Tag, "Closing VideoClip page");
    m_completion.disconnect();
    // Queued: the provider, subscribed first, has credited the clip by now.
    Runtime::PostToUiThread([] { GoBackFromClipPage(); });
}

void VideoClipPage::DebugButtonPressed(bool watched)
{
    if (debugProvider)
        debugProvider->TestModeCallback(watched);
    debugProvider.reset();
    Element::SetVisibility(debugGrid, Visibility::Collapsed);
    NavigationManager::GoBack();
}

void VideoClipPage::GoBackFromClipPage()
{
    const auto* window = Runtime::Xaml::Window::Current();
    const auto* frame = window ? Navigation::Frame::Of(*window) : nullptr;
    if (!frame || !dynamic_cast<VideoClipPage*>(frame->CurrentPage())) {
        Logger::DebugT(Tag, "Tried to close VideoClips page but not on correct frame");
        return;
    }
    // A player still shown (a play that ended before it started) goes with the page; the
    // step back must leave the page, not merely close that player.
    while (auto* player = dynamic_cast<Ads::VideoClips::VideoClipPlayer*>(NavigationManager::RootPopup()))
        NavigationManager::HideModalUserControl(player, false);
    NavigationManager::GoBack(false);
}

} // namespace Veltrix::UI
