#pragma once

#include "Parlora/Veltrix/UI/ImageButton.h"

#include <memory>

namespace Veltrix::Core {
class VideoClipProvider;
}

namespace Veltrix::UI {

// A button that plays a rewarded clip: a press starts the provider's clip. It shows
// exactly while a clip is ready and child mode is off, as found when it is created and
// after each press. UI thread only.
class VideoClipButton : public ImageButton {
    Q_OBJECT

public:
    static constexpr const char* DefaultImagePath = "Images/button_video_clip.png";
    static constexpr const char* DefaultImageFolder = "Parlora";

    // Over the process-wide clip provider.
    explicit VideoClipButton(QQuickItem* parent = nullptr);
    explicit VideoClipButton(std::shared_ptr<Core::VideoClipProvider> provider, QQuickItem* parent = nullptr);

    // The picture: the package's own, then the theme's where it sets one.
    void ApplyThemes();
    void UpdateVisibility();

private:
    void OnPressedDown(PressedEventArgs& e);

    std::shared_ptr<Core::VideoClipProvider> m_provider;
};

} // namespace Veltrix::UI
