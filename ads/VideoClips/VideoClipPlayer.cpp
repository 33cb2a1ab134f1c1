/*
 * Shows a rewarded clip as a modal view and reports its start and end to the client. Play makes a
 * new view, shows it and hands it the file and the callbacks. The media element's state, end and
 * failure events, the close button, the back key and destruction all lead to ReportEnd, which
 * reports the end at most once, while Finish also takes the view away. The start and end callbacks
 * are posted to the UI thread rather than called inside the media events.
 */
#include "ads/VideoClips/VideoClipPlayer.h"

#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/media/MediaElement.h"

#include <QPointer>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace Veltrix::Ads::VideoClips {

using Navigation::NavigationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::MediaElement;
using Runtime::Xaml::MediaElementState;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "VideoClipPlayer";

// Converts milliseconds to fractional seconds; for example, 1500 ms gives 1.5.
double Seconds(std::chrono::milliseconds duration) { return static_cast<double>(duration.count()) / 1000.0; }

} // namespace

VideoClipPlayer::VideoClipPlayer()
{
    Runtime::Xaml::QmlTypes::RegisterControl<MediaElement>("MediaElement");
    InitializeComponent("ms-appx:///ads/VideoClips/VideoClipPlayer.xaml");
    m_clip = FindName<MediaElement>("ClipElement");
    m_closeButton = GetElement<QQuickItem>("CloseButton");
    // The element is required, since every play goes through it.
    if (!m_clip)
        throw std::logic_error("VideoClipPlayer markup lacks ClipElement");
    m_connections.emplace_back(m_clip->CurrentStateChanged.connect([this](MediaElement&) { OnStateChanged(); }));
    m_connections.emplace_back(m_clip->MediaEnded.connect([this](MediaElement&) { Finish(true); }));
    m_connections.emplace_back(m_clip->MediaFailed.connect([this](MediaElement&, const QString& error) {
        // A failure after the end was already reported is not logged, and Finish then reports
        // nothing more.
        if (!m_endReported)
            Logger::WarnT(Tag, "The clip cannot be played: {0}", error.toStdString());
        Finish(false);
    }));
    m_connections.emplace_back(Element::Events(m_closeButton).Tapped.connect([this](QQuickItem*, auto& e) {
        e.SetHandled(true);
        Finish(false);
    }));
    // The back key takes the modal view away: the clip was not watched to the end.
    m_connections.emplace_back(NavigationManager::ModalViewDismissed.connect([this](QQuickItem* view) {
        // Only this view's dismissal counts. The end is reported, but no hide is posted for it.
        if (view == this)
            ReportEnd(false);
    }));
    // Presses on the black around the picture go nowhere (not to the page below).
    Element::Events(GetElement<QQuickItem>("LayoutRoot")).PointerPressed.connect([](QQuickItem*, auto& e) { e.SetHandled(true); });
}

// A view destroyed before any end still reports one, with the position reached. The posted
// callback holds its own copy of m_ended.
VideoClipPlayer::~VideoClipPlayer() { ReportEnd(false); }

void VideoClipPlayer::Play(const std::filesystem::path& file, VideoClipClient::Started started, VideoClipClient::Ended ended)
{
    auto player = std::make_shared<VideoClipPlayer>();
    NavigationManager::ShowAsModal(player);
    // If another view is on top, this one is not the one shown. The end is posted so the client
    // hears it after PlayAd returns, and since this view never got m_ended, its destructor reports
    // nothing more.
    if (NavigationManager::RootPopup() != player.get()) {
        Logger::WarnT(Tag, "No page to play the clip on");
        Runtime::PostToUiThread([ended = std::move(ended)] { ended(0, 0, false); });
        return;
    }
    player->Start(file, std::move(started), std::move(ended));
}

void VideoClipPlayer::Start(const std::filesystem::path& file, VideoClipClient::Started started, VideoClipClient::Ended ended)
{
    m_started = std::move(started);
    m_ended = std::move(ended);
    m_clip->SetSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void VideoClipPlayer::OnStateChanged()
{
    // The start is reported once, only on entering Playing, and never after the end.
    if (m_startReported || m_endReported || m_clip->CurrentState() != MediaElementState::Playing)
        return;
    m_startReported = true;
    if (m_started)
        Runtime::PostToUiThread(m_started);
}

void VideoClipPlayer::Finish(bool completed)
{
    ReportEnd(completed);
    // Not inside the event that ended the play: the player holds the element raising it.
    Runtime::PostToUiThread([self = QPointer<VideoClipPlayer>(this)] {
        if (self)
            NavigationManager::HideModalUserControl(self, false);
    });
}

void VideoClipPlayer::ReportEnd(bool completed)
{
    if (m_endReported)
        return;
    m_endReported = true;
    const double length = Seconds(m_clip->NaturalDuration());
    // A completed clip counts as watched to its length. A 30 s clip that ends reports 30, 30,
    // true, and one closed at 12.4 s reports 12.4, 30, false.
    const double watched = completed ? length : Seconds(m_clip->Position());
    if (!completed)
        m_clip->Stop();   // a closed clip falls silent at once
    if (m_ended)
        Runtime::PostToUiThread([ended = m_ended, watched, length, completed] { ended(watched, length, completed); });
}

} // namespace Veltrix::Ads::VideoClips
