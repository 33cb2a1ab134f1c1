/*
 * Implements the landscape video page: the constructor loads the markup, registers the page with
 * navigation and wires three signals (the control's Finished goes back, this page's exit hides it,
 * window visibility shows or hides it), then shows it at once. OnShown and OnHidden form a pair
 * around m_shown: hiding saves the playing place and restores portrait, and showing sets landscape
 * and reopens the navigated address from the saved place. The destructor restores portrait only
 * while the page is still in view.
 */
#include "recording/XAML/VideoPreviewPage.h"

#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/OrientationUtils.h"
#include "recording/XAML/VideoPreviewControl.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Window.h"

#include <QUrl>

#include <any>
#include <array>
#include <stdexcept>
#include <string>

namespace Veltrix::XAML {

using Navigation::NavigationManager;
using WinUtils::Utils::Orientation;
using WinUtils::Utils::OrientationUtils;

namespace {

constexpr const char* VideoPreviewPageTag = "VideoPreviewPage";

// The navigation's address: a QUrl, or text taken as an address (a local path as a file).
QUrl NavigatedAddress()
{
    // No arguments, or no VideoUriKey entry, gives an empty address.
    const auto& arguments = NavigationManager::LastTransitionArguments();
    if (!arguments)
        return {};
    const auto found = arguments->find(VideoPreviewPage::VideoUriKey);
    if (found == arguments->end())
        return {};
    // The pointer form of std::any_cast yields null on a type mismatch instead of throwing, so
    // each accepted type is tried in turn.
    if (const auto* url = std::any_cast<QUrl>(&found->second))
        return *url;
    if (const auto* text = std::any_cast<std::string>(&found->second))
        return QUrl::fromUserInput(QString::fromStdString(*text));
    WinUtils::Log::Logger::WarnT(VideoPreviewPageTag, "The video address has a type the page cannot read");
    return {};
}

void AllowOnly(std::initializer_list<Orientation> orientations)
{
    // The span views the initializer list's storage, which lives until this call returns.
    OrientationUtils::ChangeOrientation(std::span<const Orientation>(orientations.begin(), orientations.size()));
}

} // namespace

VideoPreviewPage::VideoPreviewPage()
{
    Runtime::Xaml::QmlTypes::RegisterControl<VideoPreviewControl>("VideoPreviewControl");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/VideoPreviewPage.xaml");
    m_preview = FindName<VideoPreviewControl>("PreviewControl");
    if (!m_preview)
        throw std::logic_error("VideoPreviewPage markup lacks PreviewControl");
    NavigationManager::RegisterPage(this);
    m_connections.emplace_back(m_preview->Finished.connect([] { NavigationManager::GoBack(false); }));
    // PageExit fires for every page, so only this page's type hides it.
    m_connections.emplace_back(NavigationManager::PageExit.connect([this](const Navigation::PageType& type) {
        if (type == Navigation::PageType::Of<VideoPreviewPage>())
            OnHidden();
    }));
    // Without a current window the page never hears about minimising.
    if (auto* window = Runtime::Xaml::Window::Current()) {
        m_connections.emplace_back(window->VisibilityChanged.connect([this](bool visible) {
            if (visible)
                OnShown();
            else
                OnHidden();
        }));
    }
    // Construction counts as the first showing, so playing starts without a separate call.
    OnShown();
}

VideoPreviewPage::~VideoPreviewPage()
{
    if (m_shown)
        AllowOnly({Orientation::Portrait});
}

void VideoPreviewPage::OnShown()
{
    m_shown = true;
    AllowOnly({Orientation::Landscape, Orientation::LandscapeFlipped});
    if (m_savedPosition)
        m_preview->SetVideoStartPosition(*m_savedPosition);
    m_preview->SetVideoSource(NavigatedAddress());
    m_preview->SetReplayShown(false);
}

void VideoPreviewPage::OnHidden()
{
    // Page exit and window hiding can both arrive, and the guard makes the second call do nothing.
    if (!m_shown)
        return;
    m_shown = false;
    // Finished at a length of 60000 ms saves 55000; at 3000 ms, max(-2000, 0) saves 0. A position
    // of zero keeps any place saved earlier.
    if (m_preview->HasFinishedPlaying())
        m_savedPosition = std::max(m_preview->VideoDuration() - ReplayFromEnd, std::chrono::milliseconds(0));
    else if (m_preview->VideoPosition() > std::chrono::milliseconds(0))
        m_savedPosition = m_preview->VideoPosition();
    AllowOnly({Orientation::Portrait});
}

} // namespace Veltrix::XAML
