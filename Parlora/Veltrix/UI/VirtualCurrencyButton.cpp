/*
 * Shows the currency balance in a templated control and opens the pack screen on press. Each
 * button registers a balance callback with a listener slot shared by all buttons, and unregisters
 * in its destructor. The callback rewrites the number through the overlay's formatter. Visibility
 * combines two inputs, a hidden flag and a requested visibility, and presses run a detached
 * coroutine guarded by m_pressed.
 */
#include "Parlora/Veltrix/UI/VirtualCurrencyButton.h"

#include "Parlora/Veltrix/UI/BalanceListener.h"
#include "Parlora/Veltrix/UI/VirtualCurrencyOverlay.h"
#include "Parlora/Veltrix/XAML/BuyIapControl.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>

namespace Veltrix::UI {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

// The button that listens for balance changes.
std::shared_ptr<BalanceListener>& ButtonListening()
{
    // One slot shared by all buttons; Register and Unregister are handed this same pointer.
    static std::shared_ptr<BalanceListener> listening;
    return listening;
}

} // namespace

VirtualCurrencyButton::VirtualCurrencyButton(const std::string& numberText, QQuickItem* parent) : UserControl(parent)
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/UI/VirtualCurrencyButton.xaml");
    SetNumberText(numberText);
    // The callback turns the balance into text and reuses SetNumberText, so event updates are
    // shortened like the initial number.
    m_listener = BalanceListener::Register(ButtonListening(), this, [this](std::int32_t balance) { SetNumberText(std::to_string(balance)); });
    PointerPressed.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        // Marking the press handled keeps it from going on to handlers further up.
        e.SetHandled(true);
        ButtonPressed();
    });
}

VirtualCurrencyButton::~VirtualCurrencyButton() { BalanceListener::Unregister(ButtonListening(), m_listener); }

std::string VirtualCurrencyButton::NumberText() const
{
    return GetElement<Runtime::Xaml::TextBlock>("NumberTextBlock")->Text().toStdString();
}

void VirtualCurrencyButton::SetNumberText(const std::string& value)
{
    // FormatNumberString throws std::invalid_argument on text that is not a whole number, so
    // callers must pass digits or "".
    GetElement<Runtime::Xaml::TextBlock>("NumberTextBlock")->SetText(QString::fromStdString(VirtualCurrencyOverlay::FormatNumberString(value)));
}

bool VirtualCurrencyButton::HideCounter() const
{
    return Element::GetVisibility(GetElement<QQuickItem>("CurrencyCounter")) == Visibility::Collapsed;
}

void VirtualCurrencyButton::SetHideCounter(bool hide)
{
    Element::SetVisibility(GetElement<QQuickItem>("CurrencyCounter"), hide ? Visibility::Collapsed : Visibility::Visible);
}

void VirtualCurrencyButton::SetText(std::string text)
{
    m_text = std::move(text);
    emit TextChanged();
}

void VirtualCurrencyButton::SetSource(std::string source)
{
    m_source = std::move(source);
    emit SourceChanged();
}

// An empty source gives an empty QUrl instead of passing "" to ImageSource::Of.
QUrl VirtualCurrencyButton::SourceUrl() const { return m_source.empty() ? QUrl() : Runtime::Xaml::ImageSource::Of(m_source); }

void VirtualCurrencyButton::SetHidden(bool hidden)
{
    m_hidden = hidden;
    ApplyVisibility();
}

void VirtualCurrencyButton::SetVisibility(Visibility visibility)
{
    m_visibility = visibility;
    ApplyVisibility();
}

// The hidden flag wins: SetVisibility(Visible) while hidden leaves the button collapsed, and the
// stored visibility returns once it is unhidden.
void VirtualCurrencyButton::ApplyVisibility() { Element::SetVisibility(this, m_hidden ? Visibility::Collapsed : m_visibility); }

// The task runs on its own; this returns before the screen opens.
void VirtualCurrencyButton::ButtonPressed() { Runtime::Forget(OpenIapScreen()); }

// The guard holds until the screen (and the child lock before it) closed, so quick
// presses open one of them. Not awaited: a failure is logged.
QCoro::Task<> VirtualCurrencyButton::OpenIapScreen()
{
    if (m_pressed)
        co_return;
    m_pressed = true;
    // The button may be destroyed while the screen is open, so the guard is cleared only through
    // this pointer.
    QPointer<VirtualCurrencyButton> self(this);
    try {
        co_await XAML::BuyIapControl::ShowIapScreenWithChildModeCheck("VirtualCurrencyButton", true, false, nullptr);
    } catch (const std::exception& e) {
        WinUtils::Log::FailureLog::Write(WinUtils::Log::Logger::LogLevel::ERROR, "VirtualCurrencyButton", e, "The pack screen failed");
    }
    // Reached after success and after a logged exception alike, so a failed screen does not leave
    // presses blocked.
    if (self)
        self->m_pressed = false;
}

} // namespace Veltrix::UI
