#pragma once

#include <QUrl>

#include <memory>

class QQuickItem;

namespace Veltrix::Ads::Banners {

// The image view of a banner: a Qt Quick Image stretched over the strip.
// UI thread.
class BannerView {
public:
    BannerView() = delete;

    // A new image view showing `source`; null when no view can be made (no Qt Quick).
    static std::shared_ptr<QQuickItem> Create(const QUrl& source = {});
    static void SetSource(QQuickItem* view, const QUrl& source);
};

} // namespace Veltrix::Ads::Banners
