#include "ads/BannerControl.h"

#include "ads/AdManager.h"
#include "platform/WinUtils/DeviceManager.h"

namespace Veltrix::Ads {

using Runtime::Xaml::Visibility;

BannerControl::BannerControl(std::weak_ptr<AdManager> adManager) : m_adManager(std::move(adManager)) {}

void BannerControl::Notify(std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names)
        PropertyChanged(name);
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
    Notify({"OfflineBannerDisplayed"});
}

double BannerControl::SlideOutPositionY() const
{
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
    (m_bannerContainer1Active ? m_container2 : m_container1) = std::move(view);
}

void BannerControl::BannerManager_OnAdReceived()
{
    // The strip has no slide animation yet: the new banner takes the place at once.
    m_bannerContainer1Active = !m_bannerContainer1Active;
    (m_bannerContainer1Active ? m_container2 : m_container1).reset();
    m_firstAdShown = true;
    Notify({"LabelCurrentVisibility"});
}

std::shared_ptr<QQuickItem> BannerControl::View()
{
    return m_view;
}

void BannerControl::BannerManager_OnSetVisibility(bool visible)
{
    if (visible == m_layoutVisible)
        return;
    m_layoutVisible = visible;
    Notify({"LayoutVisible"});
}

} // namespace Veltrix::Ads
