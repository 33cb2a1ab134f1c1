#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>

namespace Runtime::Xaml {
class MediaElement;
}

namespace Veltrix::XAML {

// A player of a finished video file: the picture fitted into the control, a replay
// overlay once the video has ended, and a close button (Finished). Setting a source
// opens it; once open it plays from VideoStartPosition. A file that cannot be played is
// logged and leaves the player empty with its close button. UI thread only.
//
// Markup parts: "VideoElement" (the media element), "ReplayGrid" with "ReplayButton",
// "CloseButton".
class VideoPreviewControl : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;
    // The close button's picture unless the theme has one.
    static constexpr const char* DefaultCloseButtonUri = "ms-appx:///Assets/UI/close_button.png";
    static constexpr const char* DefaultReplayButtonUri = "ms-appx:///Assets/UI/preview_replay_button.png";

    explicit VideoPreviewControl(QQuickItem* parent = nullptr);
    ~VideoPreviewControl() override;

    QUrl VideoSource() const;
    // Opens the file (it plays once open); the player stops and is no longer finished.
    void SetVideoSource(const QUrl& source);
    std::chrono::milliseconds VideoStartPosition() const { return m_startPosition; }
    void SetVideoStartPosition(std::chrono::milliseconds position) { m_startPosition = position; }
    std::chrono::milliseconds VideoPosition() const;
    // The open video's length; zero while none is known.
    std::chrono::milliseconds VideoDuration() const;
    bool HasFinishedPlaying() const { return m_finished; }
    // The source could not be played.
    bool HasFailed() const { return m_failed; }
    // Sizes the picture to the window's height and centres it in the parent instead of
    // fitting it into the control.
    bool CenterByHeight = false;

    bool IsReplayShown() const;
    void SetReplayShown(bool shown);
    // Plays the video again from its start.
    void Replay();

    Runtime::Xaml::MediaElement& VideoElement() const { return *m_video; }

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void OnMediaOpened();
    void OnMediaEnded();
    void OnMediaFailed(const QString& error);
    void FitToHeight();

    Runtime::Xaml::MediaElement* m_video = nullptr;
    std::chrono::milliseconds m_startPosition{0};
    bool m_finished = false;
    bool m_failed = false;
    bool m_seekPending = false;
};

} // namespace Veltrix::XAML
