#pragma once

#include "ads/VideoClips/VideoClipClient.h"
#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <filesystem>
#include <vector>

namespace Runtime::Xaml {
class MediaElement;
}

namespace Veltrix::Ads::VideoClips {

// Our full-window player of rewarded clips: the clip fitted on black over everything in
// the current page (a modal view there), with a close button in the top corner. It
// reports "started" once the picture plays and "ended" once: watched to the end, failed
// to play, closed (close button, back key) or gone with its page. Reports are posted to
// the UI thread, never made inside the media element's own events. UI thread.
class VideoClipPlayer final : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    VideoClipPlayer();
    ~VideoClipPlayer() override;

    // The clip client's player: plays `file` in a new player shown as a modal view of the
    // current page; without a page to show it on, the play ends unwatched at once.
    static void Play(const std::filesystem::path& file, VideoClipClient::Started started, VideoClipClient::Ended ended);

    Runtime::Xaml::MediaElement& ClipElement() const { return *m_clip; }
    QQuickItem* CloseButton() const { return m_closeButton; }

private:
    void Start(const std::filesystem::path& file, VideoClipClient::Started started, VideoClipClient::Ended ended);
    void OnStateChanged();
    // Reports the end and takes the player away.
    void Finish(bool completed);
    void ReportEnd(bool completed);

    Runtime::Xaml::MediaElement* m_clip = nullptr;
    QQuickItem* m_closeButton = nullptr;
    VideoClipClient::Started m_started;
    VideoClipClient::Ended m_ended;
    bool m_startReported = false;
    bool m_endReported = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Ads::VideoClips
