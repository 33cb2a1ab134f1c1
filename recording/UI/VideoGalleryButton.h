#pragma once

#include "Parlora/Veltrix/UI/ImageButton.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace Veltrix::UI {

// The main page's button to the outside gallery of clips: a press opens the gallery's
// address in the desktop's browser (once, however often it is pressed within a second). It
// shows only with an address, out of child mode and once the age gate was passed.
// UI thread only.
class VideoGalleryButton : public ImageButton {
    Q_OBJECT

public:
    static constexpr const char* DefaultImageUri = "ms-appx:///Assets/UI/button_video.png";
    // How long after opening the address further presses are ignored.
    static constexpr std::chrono::milliseconds LaunchSettleTime{1000};

    // An empty address leaves the link unset.
    explicit VideoGalleryButton(const std::string& address, QQuickItem* parent = nullptr);

    // A non-empty address becomes the link, with any "://vxurl" made "://"; an empty one,
    // or one that is not an absolute http or https address, keeps the link.
    void UpdateUri(const std::string& address);
    const std::optional<std::string>& LinkUri() const { return m_linkUri; }
    // Visible with a link, child mode off and the age gate passed; collapsed otherwise.
    void UpdateVisibility();
    // The picture: the theme's when it has one.
    void ApplyThemes();

private:
    void OnPressedDown(PressedEventArgs& e);
    QCoro::Task<> OpenLink();

    std::optional<std::string> m_linkUri;
    bool m_actionInProgress = false;
};

} // namespace Veltrix::UI
