#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/signal.hpp>

#include <optional>
#include <string>

namespace Veltrix::XAML {

// A stand-alone banner strip, 40 units high, that shows the offline banner picture
// (OfflineImageUri) centred and covering the strip. Setting an address shows its
// picture, also in place of an earlier one; no address shows none. UI thread only.
class BannerAdsControl : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr int BannerHeight = 40;

    explicit BannerAdsControl(QQuickItem* parent = nullptr);
    ~BannerAdsControl() override;

    const std::optional<std::string>& OfflineImageUri() const { return m_offlineImageUri; }
    void SetOfflineImageUri(std::optional<std::string> uri);

    // Whether the strip shows a picture.
    bool IsBannerVisible() const { return m_isBannerVisible; }
    // Raised when IsBannerVisible changes.
    boost::signals2::signal<void(BannerAdsControl& sender)> StatusChanged;

private:
    void UpdateBanners();

    std::optional<std::string> m_offlineImageUri;
    bool m_isBannerVisible = false;
};

} // namespace Veltrix::XAML
