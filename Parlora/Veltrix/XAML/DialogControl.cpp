/*
 * Builds and runs a modal message dialog. Its title, message and any number of equally wide
 * buttons are set through setters, each showing only what was given. The static ShowAsync
 * configures a fresh instance, shows it as a popup and completes with the index of the pressed
 * button. The close button and the built buttons share one press guard, so only the first press
 * finishes the dialog. Size changes pick a phone or desktop visual state, and showing and hiding
 * fade the backdrop's opacity.
 */
#include "Parlora/Veltrix/XAML/DialogControl.h"

#include "Parlora/Veltrix/XAML/PopupFade.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/TextBlock.h"

#include <QLocale>

#include <algorithm>
#include <chrono>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;

namespace {

// Removes the two-character text backslash followed by n, not real line breaks: "Hello\\nWorld"
// becomes "HelloWorld".
std::string WithoutBackslashN(const std::string& text)
{
    return QString::fromStdString(text).remove(QStringLiteral("\\n")).toStdString();
}

} // namespace

DialogControl::DialogControl(QQuickItem* parent)
    : UserControl(parent)
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/DialogControl.xaml");
    m_popupBackground = GetElement<QQuickItem>("PopupBackground");
    m_titleElement = GetElement<Runtime::Xaml::TextBlock>("TitleElement");
    m_messageElement = GetElement<Runtime::Xaml::TextBlock>("MessageElement");
    m_buttonsGrid = GetElement<Runtime::Xaml::Grid>("ButtonsGridPlaceholderElement");
    m_closeButton = GetElement<UI::ImageButton>("CloseButtonElement");
    ApplyStyles();
    const auto flow = Parlora::Localization::LocalizationManager::FlowDirection();
    Element::SetFlowDirection(m_titleElement, flow);
    Element::SetFlowDirection(m_messageElement, flow);
    // The title and the message stay collapsed until a non-empty value is set.
    Element::SetVisibility(m_titleElement, Visibility::Collapsed);
    UITheme::AssignFont(m_titleElement, UITheme::GetCurrentLanguageOverride(UITheme::Values().PopupTitleFont));
    Element::SetVisibility(m_messageElement, Visibility::Collapsed);
    // Removes any buttons the markup placed in the grid, so only those built by SetButtonTexts
    // remain.
    Element::ClearChildren(m_buttonsGrid);
    m_closeButton->Pressed.connect([this](UI::ImageButton*, auto&) {
        // The close button finishes the dialog without setting m_pressedButtonIndex.
        if (TakePress())
            Finished();
    });
    connect(this, &QQuickItem::widthChanged, this, &DialogControl::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &DialogControl::OnSizeChanged);
}

void DialogControl::ApplyStyles()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignSource(m_closeButton,
                          theme.ModalViewCloseButtonUri.empty() ? theme.DefaultCloseButtonUri : theme.ModalViewCloseButtonUri);
    UITheme::AssignMargin(m_closeButton, theme.ModalViewCloseButtonMargin);
    UITheme::AssignBackgroundColor(GetElement<Runtime::Xaml::Grid>("PopupBackground"), theme.DefaultModalViewBackgroundTintColor);
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundImage"), theme.ParentalModalViewBackgroundUri);
    // Only with a picture is the body fill made transparent.
    if (!theme.ParentalModalViewBackgroundUri.empty())   // the picture's rounded corners show, not the plain fill's
        GetElement<Runtime::Xaml::Grid>("PopupMain")->SetBackground(Qt::transparent);
    UITheme::AssignForegroundColor(m_titleElement, theme.DefaultTitleTextColor);
    UITheme::AssignForegroundColor(m_messageElement, theme.DefaultTextColor);
    UITheme::AssignFont(GetElement<UI::NinePatchButton>("OKButton"), theme.PopupTitleFont);
    UITheme::AssignFont(GetElement<UI::NinePatchButton>("CancelButton"), theme.PopupTitleFont);
}

QCoro::Task<std::int32_t> DialogControl::ShowAsync(std::string title, std::string message, std::vector<std::string> buttonTexts,
                                                   bool showCloseButton, bool buttonsTopAlignment)
{
    auto dialog = std::make_shared<DialogControl>();
    dialog->SetTitle(title);
    // Only the message has the literal backslash-n removed; the title is passed as given.
    dialog->SetMessage(WithoutBackslashN(message));
    dialog->SetButtonTexts(std::move(buttonTexts));
    dialog->SetShowCloseButton(showCloseButton);
    // SetButtonsTopAlignement only touches buttons that already exist, so it has to follow
    // SetButtonTexts.
    if (buttonsTopAlignment)
        dialog->SetButtonsTopAlignement();
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(dialog, 0, true);
    // Read after the popup has finished: the index of the pressed button, or whatever
    // m_pressedButtonIndex held if it was closed by the close button.
    co_return dialog->PressedButtonIndex();
}

std::string DialogControl::Title() const { return m_titleElement->Text().toStdString(); }

void DialogControl::SetTitle(const std::string& title)
{
    // The raw text is set first, so an empty title also clears the old text. A visible title is
    // not collapsed again.
    m_titleElement->SetText(QString::fromStdString(title));
    if (title.empty())
        return;
    Element::SetVisibility(m_titleElement, Visibility::Visible);
    // Uppercased with the current locale's rules, replacing the raw text set above.
    m_titleElement->SetText(QLocale().toUpper(QString::fromStdString(title)));
    UITheme::AssignFont(m_titleElement, UITheme::Values().PopupButtonFont);
}

std::string DialogControl::Message() const { return m_messageElement->Text().toStdString(); }

void DialogControl::SetMessage(const std::string& message)
{
    m_messageElement->SetText(QString::fromStdString(message));
    UITheme::AssignFont(m_messageElement, UITheme::Values().PopupTitleFont);
    // An empty message leaves the visibility as it was.
    if (!message.empty())
        Element::SetVisibility(m_messageElement, Visibility::Visible);
}

bool DialogControl::ShowCloseButton() const { return Element::GetVisibility(m_closeButton) == Visibility::Visible; }

void DialogControl::SetShowCloseButton(bool show)
{
    Element::SetVisibility(m_closeButton, show ? Visibility::Visible : Visibility::Collapsed);
}

void DialogControl::SetButtonTexts(std::vector<std::string> texts)
{
    m_buttonTexts = std::move(texts);
    Element::ClearChildren(m_buttonsGrid);
    QStringList columns;
    // One star column per text gives equal widths: three texts yield "*", "*", "*". No texts give
    // no columns and no buttons.
    for (std::size_t i = 0; i < m_buttonTexts.size(); ++i)
        columns.append(QStringLiteral("*"));
    m_buttonsGrid->SetColumnTexts(columns);
    const auto& theme = UITheme::Values();
    for (std::size_t i = 0; i < m_buttonTexts.size(); ++i) {
        auto button = std::make_shared<UI::NinePatchButton>();
        button->SetText(m_buttonTexts[i]);
        Runtime::Xaml::Style::Apply(button.get(), Runtime::Xaml::Style::Find(m_popupBackground, "DefaultSmallButton"));
        UITheme::AssignForegroundColor(button.get(), theme.DefaultButtonTextColor);
        UITheme::AssignSource(button.get(), theme.DefaultButtonBackgroundUri);
        Element::SetHorizontalAlignment(button.get(), Element::Stretch);
        UITheme::AssignFont(button.get(), theme.ExtraBold);
        button->SetFontSize(40);
        // Every button reports to ButtonPressed, which finds its index by position among the
        // grid's children.
        button->Pressed.connect([this](UI::NinePatchButton* sender, auto&) { ButtonPressed(sender); });
        // Column i matches the button's position in the children, which keeps its index equal to
        // its place in buttonTexts.
        Runtime::Xaml::Grid::SetColumn(button.get(), static_cast<int>(i));
        Element::AppendChild(m_buttonsGrid, button);
    }
}

void DialogControl::SetButtonsTopAlignement()
{
    for (auto* button : Element::Children(m_buttonsGrid))
        Element::SetVerticalAlignment(button, Element::Start);
}

void DialogControl::SetButtonsBottomMargin() { Element::SetMargin(GetElement<QQuickItem>("PopupInner"), {20, 10, 20, 40}); }

void DialogControl::ChangeBackgroundAsset(const std::string& uri)
{
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundImage"), uri);
}

const char* DialogControl::DeviceTypeFor(double width, double height)
{
    // "phone" when either dimension is below its dialog maximum; "desktop" only when both reach
    // theirs.
    return width < UITheme::PlatformDialogMaxWidth || height < UITheme::PlatformDialogMaxHeigh ? "phone" : "desktop";
}

// Called on every width or height change; the false argument is passed on to GoToState.
void DialogControl::OnSizeChanged() { GoToState(DeviceTypeFor(width(), height()), false); }

bool DialogControl::TakePress()
{
    if (m_buttonPressed)
        return false;
    m_buttonPressed = true;   // UI thread only: the first press wins
    return true;
}

void DialogControl::ButtonPressed(UI::NinePatchButton* sender)
{
    if (!TakePress())
        return;
    const auto children = Element::Children(m_buttonsGrid);
    const auto found = std::find(children.begin(), children.end(), sender);
    // -1 if the sender is not a child of the buttons grid.
    m_pressedButtonIndex = found == children.end() ? -1 : static_cast<std::int32_t>(found - children.begin());
    Finished();
}

QCoro::Task<bool> DialogControl::ShowAsync()
{
    // Fades the backdrop's opacity from 0 to 1 over FadeMilliseconds; HideAsync runs the same fade
    // in reverse.
    return PopupFade::Run(m_popupBackground, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> DialogControl::HideAsync()
{
    return PopupFade::Run(m_popupBackground, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

} // namespace Veltrix::XAML
