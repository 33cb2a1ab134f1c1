#pragma once

#include <QUrl>

#include <functional>
#include <memory>
#include <string_view>

class QQuickItem;

namespace Veltrix::Ads::Banners {

// The image view of a banner: a Qt Quick Image stretched over the strip.
// UI thread.
class BannerView {
public:
    BannerView() = delete;

    // A new image view showing `source`; null when no view can be made (no Qt Quick).
    // `tapped` runs on each tap of the view.
    static std::shared_ptr<QQuickItem> Create(const QUrl& source = {}, std::function<void()> tapped = {});
    static void SetSource(QQuickItem* view, const QUrl& source);
    // The file address of a package address ("ms-appx:///Assets/x.png") or a file path;
    // throws for an address that leaves the package.
    static QUrl FileUrl(std::string_view address);
};

} // namespace Veltrix::Ads::Banners
