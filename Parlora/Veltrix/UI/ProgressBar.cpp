/*
 * Shows progress by clipping the "ProgressElement" panel to the filled fraction and moving an
 * optional marker to the fill's edge. Setters store their source and push it to its Image part.
 * RenderProgressBar works out the clip and the marker again on each change of progress,
 * orientation, picture, size, loading or template.
 */
#include "Parlora/Veltrix/UI/ProgressBar.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/RenderTransform.h"

#include <algorithm>
#include <cmath>

namespace Veltrix::UI {

using Runtime::Xaml::Element;

ProgressBar::ProgressBar(QQuickItem* parent) : TemplatedControl(parent)
{
    SetDefaultStyleKey("ProgressBar");
    // The clip depends on the control's size, so loading and each resize redraw it.
    Loaded.connect([this](Control*) { RenderProgressBar(); });
    SizeChanged.connect([this](Control*, Runtime::Xaml::SizeChangedEventArgs&) { RenderProgressBar(); });
}

void ProgressBar::SetBackgroundSource(std::string source)
{
    m_backgroundSource = std::move(source);
    ShowPicture("BackgroundElement", m_backgroundSource);
}

void ProgressBar::SetProgressSource(std::string source)
{
    m_progressSource = std::move(source);
    ShowPicture("ProgressImage", m_progressSource);
    RenderProgressBar();
}

void ProgressBar::SetMarkerSource(std::string source)
{
    m_markerSource = std::move(source);
    ShowPicture("MarkerElement", m_markerSource);
    RenderProgressBar();
}

void ProgressBar::SetVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    RenderProgressBar();
}

void ProgressBar::SetProgress(double progress)
{
    // NaN is caught first because std::clamp passes a NaN through unchanged.
    m_progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    RenderProgressBar();
}

void ProgressBar::ShowPicture(const char* part, const std::string& source)
{
    if (QQuickItem* image = GetTemplateChild(part)) {
        // An empty source clears the Image; a missing part is skipped.
        if (source.empty())
            Runtime::Xaml::ImageSource::Clear(image);
        else
            Runtime::Xaml::ImageSource::Set(image, source);
    }
}

void ProgressBar::OnApplyTemplate()
{
    ShowPicture("BackgroundElement", m_backgroundSource);
    ShowPicture("ProgressImage", m_progressSource);
    ShowPicture("MarkerElement", m_markerSource);
    RenderProgressBar();
}

void ProgressBar::RenderProgressBar()
{
    QQuickItem* progressElement = GetTemplateChild("ProgressElement");
    if (!progressElement)
        return;
    const double w = width();
    const double h = height();
    // Without a progress picture, or with a zero or NaN size, the clip is set to an empty
    // rectangle and the marker is left as it is.
    if (m_progressSource.empty() || !(w > 0) || !(h > 0)) {
        Element::SetClip(progressElement, QRectF());
        return;
    }
    QRectF clip(0, 0, w, h);
    double filled = 0;
    if (m_vertical) {
        // The vertical fill leaves out the bands before ProgressSourceStart and after
        // ProgressSourceEnd: h 100, start 0.1, end 0.9 and progress 0.5 give (100 - 10 - 10) * 0.5
        // = 40, clipped from y 60 to the bottom.
        filled = (h - ProgressSourceStart * h - (1 - ProgressSourceEnd) * h) * m_progress;
        clip = QRectF(0, h - filled, w, filled);
    } else {
        // The horizontal fill uses the whole width: w 200 at 0.25 shows 50 pixels from the left.
        clip.setWidth(w * m_progress);
    }
    Element::SetClip(progressElement, clip);

    QQuickItem* marker = GetTemplateChild("MarkerElement");
    if (m_markerSource.empty() || !marker)
        return;
    if (m_progress < MarkerStartVisibility || m_progress > MarkerEndVisibility) {
        Element::SetVisibility(marker, Runtime::Xaml::Visibility::Collapsed);
        return;
    }
    Element::SetVisibility(marker, Runtime::Xaml::Visibility::Visible);
    if (m_vertical) {
        Element::SetVerticalAlignment(marker, Element::End);
        Element::SetHorizontalAlignment(marker, Element::Center);
        marker->setWidth(progressElement->width());
        // Bottom-aligned, then raised by the filled height so it sits on the fill's top edge.
        Runtime::Xaml::RenderTransform::SetTranslate(marker, 0, -filled);
    } else {
        Element::SetVerticalAlignment(marker, Element::Center);
        Element::SetHorizontalAlignment(marker, Element::Start);
        marker->setHeight(progressElement->height());
        Runtime::Xaml::RenderTransform::SetTranslate(marker, clip.width(), 0);
    }
}

} // namespace Veltrix::UI
