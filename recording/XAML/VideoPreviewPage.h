#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <chrono>
#include <optional>
#include <vector>

namespace Veltrix::XAML {

class VideoPreviewControl;

// A page that plays one video file, in landscape: the address comes with the navigation
// (argument VideoUriKey, a QUrl or an address text). Hidden (the window minimised) it
// keeps its place and goes back to portrait; shown again it plays on from there, or from
// five seconds before the end when the video had finished. Its close button goes back.
// UI thread only.
class VideoPreviewPage : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr const char* VideoUriKey = "videoUri";
    static constexpr std::chrono::milliseconds ReplayFromEnd{5000};

    VideoPreviewPage();
    ~VideoPreviewPage() override;

    VideoPreviewControl& Preview() const { return *m_preview; }
    // The place playing starts from when the page shows again, if any.
    std::optional<std::chrono::milliseconds> SavedPosition() const { return m_savedPosition; }

    // The page comes into view (navigated to, window shown): landscape, the video from
    // the navigation's address, from the saved place.
    void OnShown();
    // The page leaves the view (navigated away, window hidden): saves the place, portrait.
    void OnHidden();

private:
    VideoPreviewControl* m_preview = nullptr;
    std::optional<std::chrono::milliseconds> m_savedPosition;
    bool m_shown = false;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::XAML
