/*
 * A progress bar drawn as a picture slid inside a clipped, rounded window. UpdateShape sizes the
 * "ProgressElement" window from the theme or the control's own size and loads the picture.
 * UpdateProgress shifts "ProgressImage" horizontally by the clamped progress.
 */
#include "Parlora/Veltrix/UI/MaskedProgressBar.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/RenderTransform.h"

#include <algorithm>
#include <cmath>

namespace Veltrix::UI {

using Themes::UITheme;

MaskedProgressBar::MaskedProgressBar(QQuickItem* parent) : TemplatedControl(parent)
{
    SetDefaultStyleKey("MaskedProgressBar");
}

void MaskedProgressBar::SetProgressSource(std::string source)
{
    // The signal fires only when HasProgressPicture's answer changes, not on every new source.
    const bool had = HasProgressPicture();
    m_progressSource = std::move(source);
    if (had != HasProgressPicture())
        emit ProgressSourceChanged();
    UpdateShape();
    UpdateProgress();
}

void MaskedProgressBar::SetOverlaySource(std::string source)
{
    m_overlaySource = std::move(source);
    if (QQuickItem* overlay = GetTemplateChild("OverlayElement")) {
        if (m_overlaySource.empty())
            Runtime::Xaml::ImageSource::Clear(overlay);
        else
            Runtime::Xaml::ImageSource::Set(overlay, m_overlaySource);
    }
    UpdateProgress();
}

void MaskedProgressBar::SetRadius(double radius)
{
    m_radius = radius;
    UpdateShape();
    UpdateProgress();
}

void MaskedProgressBar::SetProgress(double progress)
{
    m_progressProperty = progress;
    // NaN draws as 0 and values outside 0..1 are clamped; the raw value is kept in
    // m_progressProperty.
    const double drawn = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (drawn != m_progress) {
        m_progress = drawn;
        emit DrawnProgressChanged();
    }
    UpdateProgress();
}

void MaskedProgressBar::UpdateShape()
{
    QQuickItem* window = GetTemplateChild("ProgressElement");
    if (!window)
        return;
    const auto& theme = UITheme::Values();
    window->setWidth(theme.ProgressBarClipWidth ? double(*theme.ProgressBarClipWidth) : width());
    window->setHeight(theme.ProgressBarHeight ? double(*theme.ProgressBarHeight) : height());
    window->setProperty("radius", m_radius);
    if (QQuickItem* picture = GetTemplateChild("ProgressImage"); picture && !m_progressSource.empty())
        Runtime::Xaml::ImageSource::Set(picture, m_progressSource);
}

void MaskedProgressBar::UpdateProgress()
{
    QQuickItem* picture = GetTemplateChild("ProgressImage");
    if (!GetTemplateChild("RootElement") || !picture || !Runtime::Xaml::ImageSource::HasSource(picture))
        return;
    const auto& progressWidth = UITheme::Values().ProgressBarProgressWidth;
    if (!progressWidth)
        return;
    // With a theme progress width of 200, w is 100: progress 0 shifts the picture -100, 0.5 shifts
    // it -50, and 1 leaves it at 0.
    const double w = *progressWidth * 0.5;
    Runtime::Xaml::RenderTransform::SetTranslate(picture, m_progress * w - w, 0);
}

void MaskedProgressBar::OnApplyTemplate()
{
    const auto& theme = UITheme::Values();
    // Each new template resets the radius to the theme's value (0 when unset), overriding an
    // earlier SetRadius.
    m_radius = theme.ProgressBarRadius.value_or(0.0);
    UpdateShape();
    UpdateProgress();
    if (QQuickItem* root = GetTemplateChild("RootElement")) {
        UITheme::AssignWidth(root, theme.ProgressBarWidth);
        UITheme::AssignHeight(root, theme.ProgressBarHeight);
    }
    UpdateShape();
    UpdateProgress();
    // Reapplies the stored overlay now that the template's "OverlayElement" exists; a source set
    // before the template could not be shown.
    SetOverlaySource(m_overlaySource);
}

} // namespace Veltrix::UI
