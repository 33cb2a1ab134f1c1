/*
 * Shows the currency balance on a nine-patch label and formats numbers in shortened form for both
 * counter controls. Each overlay registers a balance callback with a listener slot shared by all
 * overlays, and unregisters in its destructor. The number text passes through FormatNumberString,
 * which parses it, compares it with a threshold taken from app configuration and appends "k" or
 * "M". Visibility combines a hidden flag with a requested visibility, and the coin styles pick a
 * landscape or portrait variant.
 */
#include "Parlora/Veltrix/UI/VirtualCurrencyOverlay.h"

#include "Parlora/Veltrix/UI/BalanceListener.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Style.h"

#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace Veltrix::UI {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

std::shared_ptr<BalanceListener>& OverlayListening()
{
    // One slot shared by all overlays, separate from the buttons' slot.
    static std::shared_ptr<BalanceListener> listening;
    return listening;
}

std::int32_t ParseWhole(const std::string& text)
{
    bool ok = false;
    // Surrounding spaces are trimmed first, so " 42 " parses. Text made only of spaces, fractions
    // and values beyond the 32-bit range fail and throw.
    const std::int32_t value = QString::fromStdString(text).trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("Not a whole number: " + text);
    return value;
}

} // namespace

VirtualCurrencyOverlay::VirtualCurrencyOverlay(const std::string& numberText, bool useCoin, QQuickItem* parent)
    : UserControl(parent)
{
    // NinePatchButton is registered before the markup loads, because the markup creates the
    // NumberNinePatchButton element.
    Runtime::Xaml::QmlTypes::RegisterControl<NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/UI/VirtualCurrencyOverlay.xaml");
    SetNumberText(numberText);
    m_listener = BalanceListener::Register(OverlayListening(), this, [this](std::int32_t balance) { SetNumberText(std::to_string(balance)); });
    // Without useCoin the markup's own styles stay in place.
    if (useCoin)
        UpdateStyles();
}

VirtualCurrencyOverlay::~VirtualCurrencyOverlay() { BalanceListener::Unregister(OverlayListening(), m_listener); }

std::string VirtualCurrencyOverlay::FormatNumberString(const std::string& text)
{
    // Empty text clears the label instead of throwing.
    if (text.empty())
        return {};
    const std::int32_t value = ParseWhole(text);
    const auto exponent = Core::AppConfiguration::VirtualCurrencyThousandsExponent();
    const double threshold = std::pow(10.0, exponent);
    const QLocale locale;
    // With exponent 4 the threshold is 10000: 9999 stays "9999", 12345 becomes "12.3k", and
    // 10000000 becomes "10.0M". Negative values stay unshortened.
    if (value >= threshold * 1000)
        return locale.toString(static_cast<float>(value / 1000000.0), 'f', 1).toStdString() + "M";
    if (value >= threshold)
        return locale.toString(static_cast<float>(value / 1000.0), 'f', 1).toStdString() + "k";
    return std::to_string(value);
}

NinePatchButton* VirtualCurrencyOverlay::Label() const { return GetElement<NinePatchButton>("NumberNinePatchButton"); }

std::string VirtualCurrencyOverlay::NumberText() const { return Label()->Text(); }

void VirtualCurrencyOverlay::SetNumberText(const std::string& value) { Label()->SetText(FormatNumberString(value)); }

void VirtualCurrencyOverlay::SetNumberLabelUri(std::string uri)
{
    // The label receives the address before the string is moved into the member, since `uri` is
    // empty after the move.
    Label()->SetSource(uri);
    m_numberLabelUri = std::move(uri);
}

bool VirtualCurrencyOverlay::HideCounter() const
{
    return Element::GetVisibility(GetElement<QQuickItem>("CurrencyCounter")) == Visibility::Collapsed;
}

void VirtualCurrencyOverlay::SetHideCounter(bool hide)
{
    Element::SetVisibility(GetElement<QQuickItem>("CurrencyCounter"), hide ? Visibility::Collapsed : Visibility::Visible);
}

void VirtualCurrencyOverlay::SetHidden(bool hidden)
{
    m_hidden = hidden;
    ApplyVisibility();
}

void VirtualCurrencyOverlay::SetVisibility(Visibility visibility)
{
    m_visibility = visibility;
    ApplyVisibility();
}

// As in the button, hidden wins over the requested visibility.
void VirtualCurrencyOverlay::ApplyVisibility() { Element::SetVisibility(this, m_hidden ? Visibility::Collapsed : m_visibility); }

void VirtualCurrencyOverlay::UpdateStyles()
{
    const bool landscape = Utils::CommonUtils::IsApplicationLandscape();
    QQuickItem* counter = GetElement<QQuickItem>("CurrencyCounter");
    // The style is chosen again on each call, so calling this after an orientation change switches
    // between the landscape and portrait looks.
    Runtime::Xaml::Style::Apply(counter, Runtime::Xaml::Style::Find(counter, landscape ? "VCOverlayCounterCoinLandscape" : "VCOverlayCounterCoin"));
    // The label's style is looked up from the counter element, so its resources must be reachable
    // from there.
    Runtime::Xaml::Style::Apply(Label(), Runtime::Xaml::Style::Find(counter, landscape ? "VCOverlayNinePatchCoinLandscape" : "VCOverlayNinePatchCoin"));
}

} // namespace Veltrix::UI
