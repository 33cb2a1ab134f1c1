#pragma once

#include "runtime/xaml/Element.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QQuickItem;

namespace Veltrix::Ads {

class AdManager;
class BannerStrip;

// The state behind the banner strip: two containers that take turns showing the
// banner views, the strip's size (scaled with the window), the small "ad" label and
// whether the strip is shown. The markup that lays it out and slides the banners comes
// with the main page; this class keeps the values it binds to and raises PropertyChanged
// with the bound names. UI thread.
class BannerControl {
public:
    static constexpr std::string_view LabelImage = "ms-appx:///Assets/Ads/ad_label.png";
    static constexpr std::string_view LabelImageTop = "ms-appx:///Assets/Ads/ad_label_top.png";

    explicit BannerControl(std::weak_ptr<AdManager> adManager = {});

    double BannerWidth() const { return m_bannerWidth; }
    void SetBannerWidth(double value);
    double BannerHeight() const { return m_bannerHeight; }
    void SetBannerHeight(double value);
    double LabelWidth() const { return m_labelWidth; }
    void SetLabelWidth(double value);
    double LabelHeight() const { return m_labelHeight; }
    void SetLabelHeight(double value);
    Runtime::Xaml::Visibility LabelVisibility() const { return m_labelVisibility; }
    void SetLabelVisibility(Runtime::Xaml::Visibility value);
    bool OfflineBannerDisplayed() const { return m_offlineBannerDisplayed; }
    void SetOfflineBannerDisplayed(bool value);

    // Docked: the strip sits at the bottom of its panel (the label above the banner).
    bool Docked() const { return m_docked; }
    void SetDocked(bool value);
    double ControlWidth() const { return m_bannerWidth; }
    double ControlHeight() const { return m_bannerHeight + m_labelHeight; }
    double SlideOutPositionY() const;
    double SlideInPositionY() const { return 0; }
    double NegativeBannerHeight() const { return m_docked ? m_bannerHeight : -m_bannerHeight; }
    double LabelPosition() const { return m_docked ? -m_labelHeight : m_bannerHeight; }
    double NegativeLabelPosition() const { return m_docked ? 2 * m_bannerHeight : SlideOutPositionY(); }
    Runtime::Xaml::Visibility LabelCurrentVisibility() const;
    std::string_view LabelSource() const { return m_docked ? LabelImageTop : LabelImage; }

    // The label shows for the United States only ("US", exact case).
    void SetAdLabel(const std::string& twoLetterCountryRegion);
    // The label for the settings' country, or the device's region when they name none;
    // a debug line under `debugTag` says which.
    void SetAdLabelFromSettings(const std::optional<std::string>& clientCountryCode, std::string_view debugTag);

    // A provider's new view goes into the container that is not on screen.
    void BannerManager_OnNewElement(std::shared_ptr<QQuickItem> view);
    // The new view's ad arrived: it becomes the one on screen.
    void BannerManager_OnAdReceived();
    void BannerManager_OnSetVisibility(bool visible);

    // The strip on screen, made on first use (needs the markup engine; null when its
    // markup cannot be loaded); banners that nobody hosts never make one. Without it a new banner takes the place at once;
    // with it the old banner slides out and the new one slides in.
    std::shared_ptr<QQuickItem> View();
    bool HasView() const { return m_strip != nullptr; }
    BannerStrip* Strip() const { return m_strip.get(); }
    // Clip backgrounds transparent (true) or black (false, the default).
    bool InvisibleClipGrid() const { return m_invisibleClipGrid; }
    void SetInvisibleClipGrid(bool value);

    bool LayoutVisible() const { return m_layoutVisible; }
    bool FirstAdShown() const { return m_firstAdShown; }
    // The view on screen (null before the first ad).
    const std::shared_ptr<QQuickItem>& ActiveView() const { return m_bannerContainer1Active ? m_container1 : m_container2; }

    boost::signals2::signal<void(std::string_view propertyName)> PropertyChanged;

private:
    void Notify(std::initializer_list<std::string_view> names);
    void SyncStrip();
    void OnSlideOutCompleted();
    std::shared_ptr<QQuickItem>& ActiveContainer() { return m_bannerContainer1Active ? m_container1 : m_container2; }
    std::shared_ptr<QQuickItem>& InactiveContainer() { return m_bannerContainer1Active ? m_container2 : m_container1; }
    int ActiveIndex() const { return m_bannerContainer1Active ? 0 : 1; }

    std::weak_ptr<AdManager> m_adManager;
    bool m_docked = false;
    bool m_firstAdShown = false;
    bool m_bannerContainer1Active = true;
    bool m_offlineBannerDisplayed = false;
    bool m_layoutVisible = false;
    double m_bannerWidth = 320;
    double m_bannerHeight = 50;
    double m_labelWidth = 30;
    double m_labelHeight = 20;
    Runtime::Xaml::Visibility m_labelVisibility = Runtime::Xaml::Visibility::Collapsed;
    std::shared_ptr<QQuickItem> m_container1;
    std::shared_ptr<QQuickItem> m_container2;
    bool m_invisibleClipGrid = false;
    std::shared_ptr<BannerStrip> m_strip;
    // The strip may outlive this control in its page.
    boost::signals2::scoped_connection m_slideOutCompleted;
};

} // namespace Veltrix::Ads
