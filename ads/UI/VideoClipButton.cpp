/*
 * Ties an image button to a clip provider. The constructor sets the template and style, hooks the
 * press, sets the picture and then the visibility. A press starts the provider's clip when one is
 * ready and recomputes visibility. The button collapses once the provider has taken the clip, or
 * whenever child mode is on.
 */
#include "ads/UI/VideoClipButton.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "ads/VideoClipProvider.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/threading/UiThread.h"

#include <utility>

namespace Veltrix::UI {

using Runtime::Xaml::Visibility;

// Delegates to the provider-taking constructor with the shared process-wide provider.
VideoClipButton::VideoClipButton(QQuickItem* parent) : VideoClipButton(Core::VideoClipProvider::Instance(), parent) {}

VideoClipButton::VideoClipButton(std::shared_ptr<Core::VideoClipProvider> provider, QQuickItem* parent)
    : ImageButton(parent), m_provider(std::move(provider))
{
    RegisterDefaultTemplate("VideoClipButton", std::string(DefaultTemplateFolder) + "/ImageButton.qml");
    SetDefaultStyleKey("VideoClipButton");
    PressedDown.connect([this](ImageButton*, PressedEventArgs& e) { OnPressedDown(e); });
    // The picture is set before visibility is first computed, so the button never shows without
    // its image.
    ApplyThemes();
    UpdateVisibility();
}

void VideoClipButton::ApplyThemes()
{
    // The package image is set first; the theme's assignment on the next line then replaces it
    // wherever the theme sets one.
    SetSource(Utils::CommonUtils::CreatePlatformUri(std::string(DefaultImagePath), std::string(DefaultImageFolder)));
    Themes::UITheme::AssignSource(this, Themes::UITheme::Values().VideoClipButtonImageUri);
}

void VideoClipButton::UpdateVisibility()
{
    const bool shown = m_provider->IsVideoClipAvailable() && !Parlora::ParloraApplicationSettings::IsChildMode();
    SetVisibility(shown ? Visibility::Visible : Visibility::Collapsed);
}

void VideoClipButton::OnPressedDown(PressedEventArgs& e)
{
    Runtime::AssertUiThread();   // the provider's flags live on the UI thread: no lock needed
    e.SetHandled(true);
    if (m_provider->IsVideoClipAvailable())
        m_provider->StartShowingVideoClip();
    // After StartShowingVideoClip has cleared the provider's flags, this collapses the button;
    // when no page handler is installed the clip stays offered and the button stays shown.
    UpdateVisibility();
}

} // namespace Veltrix::UI
