#pragma once

#include "runtime/xaml/TemplatedControl.h"

#include <QColor>

#include <string>

namespace Veltrix::UI {

// A progress picture revealed over a background picture by clipping it to the progress
// fraction, from the left or (Vertical) from the bottom, with an optional marker picture
// riding on the fill's edge between MarkerStartVisibility and MarkerEndVisibility.
// Template parts: "BackgroundElement" (Image), "ProgressElement" (the panel clipped,
// holding the Image "ProgressImage"), "MarkerElement" (Image). UI thread only.
class ProgressBar : public Runtime::Xaml::TemplatedControl {
    Q_OBJECT

public:
    explicit ProgressBar(QQuickItem* parent = nullptr);

    const std::string& BackgroundSource() const { return m_backgroundSource; }
    void SetBackgroundSource(std::string source);
    const std::string& ProgressSource() const { return m_progressSource; }
    void SetProgressSource(std::string source);
    const std::string& MarkerSource() const { return m_markerSource; }
    void SetMarkerSource(std::string source);
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool vertical);
    double Progress() const { return m_progress; }
    // Clamped to 0 .. 1; not a number reads as 0.
    void SetProgress(double progress);
    QColor MarkerColor() const { return m_markerColor; }
    void SetMarkerColor(QColor color) { m_markerColor = color; }

    float ProgressSourceStart = 0.0f;
    float ProgressSourceEnd = 1.0f;
    float MarkerStartVisibility = 0.0f;
    float MarkerEndVisibility = 1.0f;

protected:
    void OnApplyTemplate() override;

private:
    void RenderProgressBar();
    void ShowPicture(const char* part, const std::string& source);

    std::string m_backgroundSource;
    std::string m_progressSource;
    std::string m_markerSource;
    bool m_vertical = false;
    double m_progress = 0.0;
    QColor m_markerColor{255, 0, 0, 255};
};

} // namespace Veltrix::UI
