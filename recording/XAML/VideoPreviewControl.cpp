/*
 * Plays a clip in a preview popup. The constructor loads the markup, binds the MediaElement events
 * and wires the close and replay buttons. Setting a source resets the finished, failed and
 * pending-seek flags and reopens the media. When the media opens, the control may fit the video to
 * the screen height, arms a deferred seek to m_startPosition and starts playback. The end of the
 * clip shows the replay grid, whose button rewinds to zero and reloads the same source; ShowAsync
 * and HideAsync fade the whole control.
 */
#include "recording/XAML/VideoPreviewControl.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/media/MediaElement.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::MediaElement;
using Runtime::Xaml::Visibility;

namespace {

constexpr const char* Tag = "VideoPreviewControl";

// Sets the default picture, then passes the themed one to UITheme::AssignSource. A missing button
// is skipped, so markup without it still loads.
void OnPress(UI::ImageButton* button, const std::string& source, const std::string& themed, std::function<void()> action)
{
    if (!button)
        return;
    button->SetSource(source);
    UI::Themes::UITheme::AssignSource(button, themed);
    button->Pressed.connect([action = std::move(action)](UI::ImageButton*, UI::PressedEventArgs& e) {
        // The press is marked handled before the action runs.
        e.SetHandled(true);
        action();
    });
}

} // namespace

VideoPreviewControl::VideoPreviewControl(QQuickItem* parent) : UserControl(parent)
{
    Runtime::Xaml::QmlTypes::RegisterControl<MediaElement>("MediaElement");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/VideoPreviewControl.xaml");
    m_video = FindName<MediaElement>("VideoElement");
    // Later methods use m_video without a null check, so markup lacking VideoElement fails here
    // instead.
    if (!m_video)
        throw std::logic_error("VideoPreviewControl markup lacks VideoElement");
    // Playback starts only from OnMediaOpened, after fitting and arming the seek.
    m_video->SetAutoPlay(false);
    m_video->MediaOpened.connect([this](MediaElement&) { OnMediaOpened(); });
    m_video->MediaEnded.connect([this](MediaElement&) { OnMediaEnded(); });
    m_video->MediaFailed.connect([this](MediaElement&, const QString& error) { OnMediaFailed(error); });
    m_video->PositionChanged.connect([this](MediaElement& video) {
        // PositionChanged fires repeatedly; clearing the flag makes the seek happen once, on the
        // first position reported while playing.
        if (m_seekPending && video.CurrentState() == Runtime::Xaml::MediaElementState::Playing) {
            m_seekPending = false;
            video.SetPosition(m_startPosition);
        }
    });
    const auto& theme = UI::Themes::UITheme::Values();
    OnPress(FindName<UI::ImageButton>("CloseButton"), DefaultCloseButtonUri, theme.ModalViewCloseButtonUri,
            [this] { Finished(); });
    OnPress(FindName<UI::ImageButton>("ReplayButton"), DefaultReplayButtonUri, {}, [this] { Replay(); });
    // The replay grid starts hidden; OnMediaEnded shows it.
    SetReplayShown(false);
}

VideoPreviewControl::~VideoPreviewControl() = default;

QUrl VideoPreviewControl::VideoSource() const { return m_video->Source(); }

void VideoPreviewControl::SetVideoSource(const QUrl& source)
{
    // A new source clears these flags so that a finished, failed or seek state from the previous
    // clip does not carry over.
    m_finished = false;
    m_failed = false;
    m_seekPending = false;
    m_video->Stop();
    // The same address again would not reopen it.
    if (source == m_video->Source())
        m_video->SetSource(QUrl());
    m_video->SetSource(source);
}

std::chrono::milliseconds VideoPreviewControl::VideoPosition() const { return m_video->Position(); }

std::chrono::milliseconds VideoPreviewControl::VideoDuration() const
{
    // Clamped so callers never get a negative duration; for example, -1 ms becomes 0.
    return std::max(m_video->NaturalDuration(), std::chrono::milliseconds(0));
}

bool VideoPreviewControl::IsReplayShown() const
{
    const auto* replay = FindName<QQuickItem>("ReplayGrid");
    return replay && Element::GetVisibility(replay) == Visibility::Visible;
}

void VideoPreviewControl::SetReplayShown(bool shown)
{
    if (auto* replay = FindName<QQuickItem>("ReplayGrid"))
        Element::SetVisibility(replay, shown ? Visibility::Visible : Visibility::Collapsed);
}

void VideoPreviewControl::Replay()
{
    m_startPosition = std::chrono::milliseconds(0);
    // SetVideoSource clears and resets the same address so that it reopens. With the start at
    // zero, OnMediaOpened arms no seek and plays from the beginning.
    SetVideoSource(m_video->Source());
    SetReplayShown(false);
}

void VideoPreviewControl::OnMediaOpened()
{
    if (CenterByHeight)
        FitToHeight();
    // A seek before the player has started is lost: it seeks once playing has begun.
    m_seekPending = m_startPosition > std::chrono::milliseconds(0);
    m_video->Play();
}

void VideoPreviewControl::FitToHeight()
{
    const QSize natural = m_video->NaturalVideoSize();
    const int height = Utils::CommonUtils::ScreenHeight();
    // An empty natural size would divide by zero below.
    if (natural.isEmpty() || height <= 0)
        return;
    // Keeps the aspect ratio: 1920x1080 on a screen 1200 high gives 1920 / 1080 * 1200 = 2133.3,
    // truncated to 2133.
    const int width = static_cast<int>(static_cast<double>(natural.width()) / natural.height() * height);
    m_video->setHeight(height);
    m_video->setWidth(width);
    const double parentWidth = parentItem() ? parentItem()->width() : 0.0;
    Element::SetHorizontalAlignment(m_video, Element::Start);
    Element::SetVerticalAlignment(m_video, Element::Start);
    auto margin = Element::Margin(m_video);
    // Centres the video in its parent. With a parent 1600 wide and a video 2133 wide, the margin
    // is -266.5, so equal parts overflow each side. Without a parent, the margin is -width/2.
    margin.Left = (parentWidth - width) / 2;
    Element::SetMargin(m_video, margin);
}

void VideoPreviewControl::OnMediaEnded()
{
    m_finished = true;
    SetReplayShown(true);
}

void VideoPreviewControl::OnMediaFailed(const QString& error)
{
    // Only the flag and the log record the failure; no replay grid is shown.
    m_failed = true;
    WinUtils::Log::Logger::WarnT(Tag, "The video {0} cannot be played: {1}", m_video->Source().toString().toStdString(),
                                 error.toStdString());
}

QCoro::Task<bool> VideoPreviewControl::ShowAsync()
{
    return PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> VideoPreviewControl::HideAsync()
{
    return PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

} // namespace Veltrix::XAML
