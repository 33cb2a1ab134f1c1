#pragma once

#include "runtime/xaml/Element.h"
#include "runtime/xaml/UserControl.h"

#include <memory>
#include <string>

namespace Veltrix::UI {

class BalanceListener;
class NinePatchButton;

// The currency counter on a nine-patch label. The newest overlay keeps its number
// current from the balance events. UI thread only.
class VirtualCurrencyOverlay : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    explicit VirtualCurrencyOverlay(const std::string& numberText, bool useCoin = false, QQuickItem* parent = nullptr);
    ~VirtualCurrencyOverlay() override;

    // A whole number as text, shortened: from 10^E (E the app's thousands exponent, 4
    // unless changed) in thousands with one decimal and "k", from 1000 times that in
    // millions and "M", in the current locale's digits. "" for "". Text that is not a
    // number throws std::invalid_argument.
    static std::string FormatNumberString(const std::string& text);

    std::string NumberText() const;
    void SetNumberText(const std::string& value);
    const std::string& NumberLabelUri() const { return m_numberLabelUri; }
    void SetNumberLabelUri(std::string uri);
    bool HideCounter() const;
    void SetHideCounter(bool hide);
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool hidden);
    void SetVisibility(Runtime::Xaml::Visibility visibility);

    // The coin look, for landscape or portrait.
    void UpdateStyles();

private:
    NinePatchButton* Label() const;
    void ApplyVisibility();

    std::string m_numberLabelUri;
    bool m_hidden = false;
    Runtime::Xaml::Visibility m_visibility = Runtime::Xaml::Visibility::Visible;
    std::shared_ptr<BalanceListener> m_listener;
};

} // namespace Veltrix::UI
