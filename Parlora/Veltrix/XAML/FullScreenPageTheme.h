#pragma once

#include <QColor>

#include <optional>

class QQuickItem;

namespace Runtime::Xaml {
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class ImageButton;
} // namespace Veltrix::UI

namespace Veltrix::XAML {

// The theme of the full-screen pages: the opaque background where the theme has one (the
// default full-screen one otherwise), the close button and the title, which takes the
// page's own colour where given, else the menu title colour, else the title colour.
// UI thread only.
class FullScreenPageTheme {
public:
    FullScreenPageTheme() = delete;

    static void Apply(QQuickItem* background, UI::ImageButton* closeButton, Runtime::Xaml::TextBlock* title,
                      const std::optional<QColor>& ownTitleColor = std::nullopt);
};

} // namespace Veltrix::XAML
