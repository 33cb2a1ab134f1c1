#pragma once

#include "runtime/xaml/UserControl.h"

#include <QRectF>
#include <QUrl>
#include <boost/signals2/signal.hpp>

#include <filesystem>

namespace Veltrix::Ads {

// A full-screen interstitial ad: the ad's picture fitted on black and a close button in
// the top corner. A tap on the picture raises Clicked (one on the black around it
// nothing), the close button CloseRequested. UI thread.
class InterstitialOverlay final : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    explicit InterstitialOverlay(const std::filesystem::path& image);
    ~InterstitialOverlay() override;

    QQuickItem* AdImage() const { return m_image; }
    QQuickItem* CloseButton() const { return m_closeButton; }

    boost::signals2::signal<void()> Clicked;
    boost::signals2::signal<void()> CloseRequested;

private:
    // Where the fitted picture is drawn, in the image element's coordinates.
    QRectF PictureArea() const;

    QQuickItem* m_image;
    QQuickItem* m_closeButton;
};

} // namespace Veltrix::Ads
