#pragma once

#include "runtime/xaml/TemplatedControl.h"

#include <string>

namespace Veltrix::UI {

// A progress picture sliding into a rounded window under an overlay picture, sized by
// the theme (ProgressBarWidth, ProgressBarHeight, ProgressBarClipWidth,
// ProgressBarProgressWidth, ProgressBarRadius). Template parts: "RootElement" (panel),
// "ProgressElement" (the rounded window, holding the Image "ProgressImage"),
// "OverlayElement" (Image). Without a progress picture the template draws a plain bar
// instead, filled to `drawnProgress`. UI thread only.
class MaskedProgressBar : public Runtime::Xaml::TemplatedControl {
    Q_OBJECT
    Q_PROPERTY(double drawnProgress READ DrawnProgress NOTIFY DrawnProgressChanged)
    Q_PROPERTY(bool hasProgressPicture READ HasProgressPicture NOTIFY ProgressSourceChanged)

public:
    explicit MaskedProgressBar(QQuickItem* parent = nullptr);

    const std::string& ProgressSource() const { return m_progressSource; }
    void SetProgressSource(std::string source);
    const std::string& OverlaySource() const { return m_overlaySource; }
    void SetOverlaySource(std::string source);
    double Radius() const { return m_radius; }
    void SetRadius(double radius);
    // Reads back as set; drawn clamped to 0 .. 1 (not a number draws as 0).
    double Progress() const { return m_progressProperty; }
    void SetProgress(double progress);
    double DrawnProgress() const { return m_progress; }
    bool HasProgressPicture() const { return !m_progressSource.empty(); }

signals:
    void DrawnProgressChanged();
    void ProgressSourceChanged();

protected:
    void OnApplyTemplate() override;

private:
    void UpdateShape();
    void UpdateProgress();

    std::string m_progressSource;
    std::string m_overlaySource;
    double m_radius = 0.0;
    double m_progressProperty = 0.0;
    double m_progress = 0.0;
};

} // namespace Veltrix::UI
