/*
 * Builds a modal dialog from its markup, fills the title and message, lays out one button per text
 * and records the index of the first button pressed, which the static ShowAsync returns once the
 * popup closes. SetButtonTexts must run before a press, because ButtonPressed maps the pressed
 * button back to its index by looking its text up in m_buttonTexts. Showing and hiding both fade
 * the popup background's opacity.
 */
#include "Parlora/Veltrix/XAML/SystemDialog.h"

#include "Parlora/Veltrix/XAML/PopupFade.h"

#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/TextBlock.h"

#include <algorithm>
#include <chrono>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

constexpr const char* ButtonStyle = "DisableTextScaleFactor";

// Empty text leaves the element's visibility as it was, so a title or message that was never set
// stays collapsed.
void SetShownText(Runtime::Xaml::TextBlock* element, const std::string& text)
{
    element->SetText(QString::fromStdString(text));
    if (!text.empty())
        Element::SetVisibility(element, Visibility::Visible);   // never hidden again
}

} // namespace

SystemDialog::SystemDialog(QQuickItem* parent)
    : UserControl(parent)
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/SystemDialog.xaml");
    m_popupBackground = GetElement<QQuickItem>("PopupBackground");
    m_titleElement = GetElement<Runtime::Xaml::TextBlock>("TitleElement");
    m_messageElement = GetElement<Runtime::Xaml::TextBlock>("MessageElement");
    m_buttonsStackPanel = GetElement<Runtime::Xaml::StackPanel>("ButtonsStackPanelPlaceholderElement");
    m_buttonsGrid = GetElement<Runtime::Xaml::Grid>("ButtonsGridPlaceholderElement");
    // The title and message follow the localized reading direction, so right-to-left languages
    // align correctly.
    const auto flow = Parlora::Localization::LocalizationManager::FlowDirection();
    Element::SetFlowDirection(m_titleElement, flow);
    Element::SetFlowDirection(m_messageElement, flow);
    // Both start collapsed and are shown only once SetTitle or SetMessage is given non-empty text.
    Element::SetVisibility(m_titleElement, Visibility::Collapsed);
    Element::SetVisibility(m_messageElement, Visibility::Collapsed);
}

QCoro::Task<std::int32_t> SystemDialog::ShowAsync(std::string title, std::string message, std::vector<std::string> buttonTexts)
{
    // The dialog is kept alive by this shared pointer until the popup finishes, so the index can
    // still be read afterwards.
    auto dialog = std::make_shared<SystemDialog>();
    dialog->SetTitle(title);
    dialog->SetMessage(message);
    dialog->SetButtonTexts(std::move(buttonTexts));
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(dialog, 0, true);
    // Stays -1 when the popup closed without any button being pressed.
    co_return dialog->PressedButtonIndex();
}

std::string SystemDialog::Title() const { return m_titleElement->Text().toStdString(); }
void SystemDialog::SetTitle(const std::string& title) { SetShownText(m_titleElement, title); }
std::string SystemDialog::Message() const { return m_messageElement->Text().toStdString(); }
void SystemDialog::SetMessage(const std::string& message) { SetShownText(m_messageElement, message); }

void SystemDialog::SetButtonTexts(std::vector<std::string> texts)
{
    m_buttonTexts = std::move(texts);
    // Both containers are emptied first, so a second call replaces the earlier buttons instead of
    // adding to them.
    Element::ClearChildren(m_buttonsGrid);
    Element::ClearChildren(m_buttonsStackPanel);
    // Exactly two texts go side by side in grid columns 0 and 1. Any other count, including zero,
    // goes into the stack panel, so zero texts show no buttons at all.
    if (m_buttonTexts.size() == 2) {
        for (int column = 0; column < 2; ++column) {
            auto button = CreateButton(m_buttonTexts[column]);
            Runtime::Xaml::Grid::SetColumn(button.get(), column);
            Element::AppendChild(m_buttonsGrid, button);
        }
        return;
    }
    for (const auto& text : m_buttonTexts)
        Element::AppendChild(m_buttonsStackPanel, CreateButton(text));
}

std::shared_ptr<Runtime::Xaml::Button> SystemDialog::CreateButton(const std::string& text)
{
    auto button = std::make_shared<Runtime::Xaml::Button>();
    // The style is looked up by key starting from the popup background.
    Runtime::Xaml::Style::Apply(button.get(), Runtime::Xaml::Style::Find(m_popupBackground, ButtonStyle));
    button->SetContentText(QString::fromStdString(text));
    Element::SetHorizontalAlignment(button.get(), Element::Stretch);
    button->Click.connect([this](Runtime::Xaml::Button& sender) { ButtonPressed(sender); });
    return button;
}

void SystemDialog::ButtonPressed(Runtime::Xaml::Button& sender)
{
    // Once an index is recorded, later clicks are ignored, so a double tap cannot change the
    // answer.
    if (m_pressedButtonIndex >= 0)
        return;
    const std::string content = sender.ContentText().toStdString();
    const auto found = std::find(m_buttonTexts.begin(), m_buttonTexts.end(), content);
    // The index is found by matching the button's text, so with duplicate texts the first match is
    // reported. The index is stored before Finished runs.
    m_pressedButtonIndex = found == m_buttonTexts.end() ? -1 : static_cast<std::int32_t>(found - m_buttonTexts.begin());
    Finished();
}

QCoro::Task<bool> SystemDialog::ShowAsync()
{
    // Fades the background from transparent to opaque over FadeMilliseconds (300 ms).
    return PopupFade::Run(m_popupBackground, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> SystemDialog::HideAsync()
{
    return PopupFade::Run(m_popupBackground, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

} // namespace Veltrix::XAML
