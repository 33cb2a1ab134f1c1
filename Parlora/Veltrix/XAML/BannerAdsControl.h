#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/signal.hpp>

#include <optional>
#include <string>

namespace Veltrix::XAML {

// A stand-alone banner strip, 40 units high, that shows the offline banner picture
// (OfflineImageUri) centred and covering the strip. Only the first address set is shown:
// the strip has one provider, and once it shows (the current index reached the next
// one) a later address is kept but changes nothing on screen. UI thread only.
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
    // Declared for the strip's users; the strip never changes after its first picture, so
    // nothing raises it.
    boost::signals2::signal<void(BannerAdsControl& sender)> StatusChanged;

private:
    void UpdateBanners();

    std::optional<std::string> m_offlineImageUri;
    // The strip's only provider, and the one shown (-1: none yet).
    static constexpr int NextProviderIndex = 0;
    int m_currentProviderIndex = -1;
    bool m_isBannerVisible = false;
};

} // namespace Veltrix::XAML
