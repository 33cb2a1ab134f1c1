/*
 * Holds the values the banner strip binds to and drives the strip through two containers that swap
 * roles. BannerManager hands a new provider view to OnNewElement, which parks it in the container
 * not on screen. OnAdReceived then either shows that container at once (first ad) or asks the
 * strip to slide the current banner out, and OnSlideOutCompleted swaps the containers and slides
 * the new one in. Each setter that changes a value pushes the whole layout to the strip, then
 * raises PropertyChanged for each bound name it affects.
 */
#include "ads/BannerControl.h"

#include "ads/AdManager.h"
#include "ads/BannerStrip.h"
#include "ads/Banners/BannerView.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::Ads {

using Runtime::Xaml::Visibility;

BannerControl::BannerControl(std::weak_ptr<AdManager> adManager) : m_adManager(std::move(adManager)) {}

void BannerControl::Notify(std::initializer_list<std::string_view> names)
{
    // The strip is brought up to date before any PropertyChanged handler runs.
    SyncStrip();
    for (const std::string_view name : names)
        PropertyChanged(name);
}

void BannerControl::SyncStrip()
{
    // Before View() makes the strip there is nothing to update; View() calls this once the strip
    // exists.
    if (!m_strip)
        return;
    BannerStrip::Layout layout;
    layout.BannerWidth = m_bannerWidth;
    layout.BannerHeight = m_bannerHeight;
    layout.LabelWidth = m_labelWidth;
    layout.LabelHeight = m_labelHeight;
    // The strip gets the effective visibility, so the label hides while the offline banner shows
    // even when m_labelVisibility is Visible.
    layout.LabelVisible = LabelCurrentVisibility() == Visibility::Visible;
    // If FileUrl throws for the label path, the strip gets an empty URL and the exception does not
    // escape the setter.
    try {
        layout.LabelSource = Banners::BannerView::FileUrl(LabelSource());
    } catch (const std::exception&) {
        layout.LabelSource = QUrl();
    }
    layout.Docked = m_docked;
    layout.InvisibleClipGrid = m_invisibleClipGrid;
    m_strip->SetLayout(layout);
}

void BannerControl::SetDocked(bool value)
{
    if (value == m_docked)
        return;
    m_docked = value;
    Notify({"LabelSource", "SlideOutPositionY", "NegativeBannerHeight", "LabelPosition", "NegativeLabelPosition"});
}

void BannerControl::SetInvisibleClipGrid(bool value)
{
    if (value == m_invisibleClipGrid)
        return;
    m_invisibleClipGrid = value;
    Notify({"InvisibleClipGrid"});
}

void BannerControl::SetBannerWidth(double value)
{
    if (value == m_bannerWidth)
        return;
    m_bannerWidth = value;
    Notify({"BannerWidth", "ControlWidth"});
}

void BannerControl::SetBannerHeight(double value)
{
    if (value == m_bannerHeight)
        return;
    m_bannerHeight = value;
    Notify({"BannerHeight", "LabelPosition", "NegativeLabelPosition", "ControlHeight", "SlideOutPositionY", "NegativeBannerHeight"});
}

void BannerControl::SetLabelWidth(double value)
{
    if (value == m_labelWidth)
        return;
    m_labelWidth = value;
    Notify({"LabelWidth"});
}

void BannerControl::SetLabelHeight(double value)
{
    if (value == m_labelHeight)
        return;
    m_labelHeight = value;
    Notify({"LabelHeight", "ControlHeight", "SlideOutPositionY"});
}

void BannerControl::SetLabelVisibility(Visibility value)
{
    if (value == m_labelVisibility)
        return;
    m_labelVisibility = value;
    Notify({"LabelVisibility"});
}

void BannerControl::SetOfflineBannerDisplayed(bool value)
{
    if (value == m_offlineBannerDisplayed)
        return;
    m_offlineBannerDisplayed = value;
    Notify({"OfflineBannerDisplayed", "LabelCurrentVisibility"});
}

double BannerControl::SlideOutPositionY() const
{
    // Docked, the strip leaves downwards by its full height; otherwise it leaves upwards. With the
    // defaults 50 + 20 this gives 70 docked and -70 undocked.
    return m_docked ? ControlHeight() : -(m_bannerHeight + m_labelHeight);
}

Visibility BannerControl::LabelCurrentVisibility() const
{
    return m_offlineBannerDisplayed ? Visibility::Collapsed : m_labelVisibility;
}

void BannerControl::SetAdLabel(const std::string& twoLetterCountryRegion)
{
    SetLabelVisibility(twoLetterCountryRegion == "US" ? Visibility::Visible : Visibility::Collapsed);
    const std::string message = "CCC: " + twoLetterCountryRegion + " LabelVisibility: "
        + (m_labelVisibility == Visibility::Visible ? "Visible" : "Collapsed");
    AdManager::DebugControlLog(m_adManager, "BannerMng", message, AdManager::DebugColor::Blue);
}

void BannerControl::SetAdLabelFromSettings(const std::optional<std::string>& clientCountryCode, std::string_view debugTag)
{
    // A country code that is present but empty counts as none, so the device's region decides.
    const std::string country = clientCountryCode.value_or(std::string());
    if (country.empty()) {
        const std::string region = WinUtils::DeviceManager::Current()->TwoLetterRegion();
        AdManager::DebugControlLog(m_adManager, debugTag, "Region set from device: " + region, AdManager::DebugColor::Blue);
        SetAdLabel(region);
    } else {
        AdManager::DebugControlLog(m_adManager, debugTag, "Region set from settings: " + country, AdManager::DebugColor::Blue);
        SetAdLabel(country);
    }
}

void BannerControl::BannerManager_OnNewElement(std::shared_ptr<QQuickItem> view)
{
    // With container 1 active (index 0), the view goes into container 2 and strip slot 1.
    InactiveContainer() = view;
    if (m_strip)
        m_strip->SetView(1 - ActiveIndex(), std::move(view));
}

void BannerControl::BannerManager_OnAdReceived()
{
    // After the first ad, the swap waits for the slide-out. Without a strip, OnSlideOutCompleted
    // runs at once, so the swap happens immediately.
    if (m_firstAdShown) {
        // The banner on screen slides out first; the new one follows when it is out.
        if (m_strip)
            m_strip->BeginSlideOut();
        else
            OnSlideOutCompleted();
        return;
    }
    // For the first ad there is nothing to slide out: the parked container just becomes the active
    // one.
    m_bannerContainer1Active = !m_bannerContainer1Active;
    m_firstAdShown = true;
    if (m_strip) {
        m_strip->ShowContainer(ActiveIndex());
        m_strip->ShowBannerGrid();
        m_strip->BeginSlideIn();
    }
    Notify({"LabelCurrentVisibility"});
}

void BannerControl::OnSlideOutCompleted()
{
    if (!InactiveContainer()) {
        // Nothing new to show: the old banner comes back.
        if (m_strip)
            m_strip->BeginSlideIn();
        return;
    }
    // The outgoing view is dropped from the control and from the strip. After the toggle, the
    // inactive container is therefore empty until the next OnNewElement, and a slide-out with no
    // new view slides the same banner back in.
    ActiveContainer().reset();
    if (m_strip) {
        m_strip->SetView(ActiveIndex(), nullptr);
        m_strip->StopSlideIn();
    }
    m_bannerContainer1Active = !m_bannerContainer1Active;
    if (m_strip) {
        m_strip->ShowContainer(ActiveIndex());
        m_strip->BeginSlideIn();
    }
    Notify({"LabelCurrentVisibility"});
}

std::shared_ptr<QQuickItem> BannerControl::View()
{
    if (!m_strip) {
        try {
            // Loading the strip's markup can throw. The failure is logged and no strip is kept, so
            // the next call tries again.
            m_strip = std::make_shared<BannerStrip>();
        } catch (const std::exception& e) {
            WinUtils::Log::Logger::ErrorT("BannerMng", e, "No banner strip");
            return nullptr;
        }
        // Replays the state gathered before the strip existed: the layout, both containers' views
        // and the visibility. If an ad was already shown, the active container also slides in.
        m_slideOutCompleted = m_strip->SlideOutCompleted.connect([this] { OnSlideOutCompleted(); });
        SyncStrip();
        m_strip->SetView(0, m_container1);
        m_strip->SetView(1, m_container2);
        m_strip->SetLayoutVisible(m_layoutVisible);
        if (m_firstAdShown) {
            m_strip->ShowContainer(ActiveIndex());
            m_strip->ShowBannerGrid();
            m_strip->BeginSlideIn();
        }
    }
    return m_strip;
}

void BannerControl::BannerManager_OnSetVisibility(bool visible)
{
    if (visible == m_layoutVisible)
        return;
    m_layoutVisible = visible;
    if (m_strip)
        m_strip->SetLayoutVisible(visible);
    Notify({"LayoutVisible"});
}

} // namespace Veltrix::Ads
