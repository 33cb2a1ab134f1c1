/*
 * Dresses a full-screen page from the shared theme values: the background image, the close
 * button's image, and the title's colour and font. Each choice is taken from UITheme, with a
 * fallback where a theme value may be unset.
 */
#include "Parlora/Veltrix/XAML/FullScreenPageTheme.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"

namespace Veltrix::XAML {

using UI::Themes::UITheme;

void FullScreenPageTheme::Apply(QQuickItem* background, UI::ImageButton* closeButton, Runtime::Xaml::TextBlock* title,
                                const std::optional<QColor>& ownTitleColor)
{
    const auto& theme = UITheme::Values();
    // An empty opaque address falls back to the default full-screen background, so the page always
    // gets one of the two.
    UITheme::AssignImageSource(background, theme.FullScreenDialogOpaqueBackgroundUri.empty() ? theme.DefaultFullScreenDialogBackgroundUri
                                                                                             : theme.FullScreenDialogOpaqueBackgroundUri);
    UITheme::AssignSource(closeButton, theme.DefaultCloseButtonUri);
    // The first colour that is set wins: the page's own colour, then the menu title colour, then
    // the plain title colour.
    UITheme::AssignForegroundColor(title, ownTitleColor                    ? ownTitleColor
                                          : theme.DefaultMenuTitleTextColor ? theme.DefaultMenuTitleTextColor
                                                                            : theme.DefaultTitleTextColor);
    UITheme::AssignFont(title, theme.ExtraBold);
}

} // namespace Veltrix::XAML
