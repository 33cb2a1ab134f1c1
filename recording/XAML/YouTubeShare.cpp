/*
 * Drives the upload form popup. The constructor registers the markup's controls, loads the markup
 * and localizes it: labels get localized texts, and the inputs get proposals from the grid's share
 * texts. It then applies the theme and wires the handlers: text changes and resizes refresh the
 * form, and the two buttons record a ShareResult and raise Finished. Callers read ShareResult once
 * Finished has fired; ShowAsync and HideAsync fade the whole control.
 */
#include "recording/XAML/YouTubeShare.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "network/Gleamnets/Grid/GridManager.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/YoutubeHelper.h"
#include "runtime/Ascii.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/MultiLineTextBox.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"

#include <algorithm>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using UI::Themes::UITheme;

namespace {

constexpr const char* YouTubeShareTag = "YouTubeShare";

// The grid's share text, or none when it is missing or blank.
std::optional<std::string> ShareText(const char* id)
{
    // A throwing lookup is logged and treated as no text.
    try {
        auto text = Gleamnets::Grid::GridManager::Instance().GetShareText("video", id);
        // Trim only tests for blankness; the returned text keeps its surrounding white space, and
        // "  " counts as missing.
        if (text && !Runtime::Ascii::Trim(*text).empty())
            return text;
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::WarnT(YouTubeShareTag, e, "No share text video/{0}", id);
    }
    return std::nullopt;
}

} // namespace

YouTubeShare::YouTubeShare(QQuickItem* parent) : UserControl(parent)
{
    Runtime::AssertUiThread();
    // The custom controls are registered before InitializeComponent loads the markup that uses
    // them.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<Runtime::Xaml::MultiLineTextBox>("MultiLineTextBox");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/YouTubeShare.xaml");
    m_titleInput = GetElement<Runtime::Xaml::TextBox>("TitleInputElement");
    m_descriptionInput = GetElement<Runtime::Xaml::TextBox>("DescriptionInputElement");
    m_uploadButton = GetElement<UI::NinePatchButton>("UploadButton");
    // LocalizeComponent fills the inputs before the TextChanged handlers are connected, so the
    // explicit UpdateUploadButton at the end sets the first button state.
    LocalizeComponent();
    ApplyThemes();
    UITheme::AssignImageSource(GetElement<QQuickItem>("IconElement"), Sharing::YoutubeHelper::IconUri);
    m_titleInput->TextChanged.connect([this](auto&) { UpdateUploadButton(); });
    m_descriptionInput->TextChanged.connect([this](auto&) { UpdateUploadButton(); });
    connect(this, &QQuickItem::widthChanged, this, &YouTubeShare::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &YouTubeShare::OnSizeChanged);
    // Applies the starting size's state and description height, since no size signal has fired
    // yet.
    OnSizeChanged();
    // A tap anywhere on the description's background focuses the multi-line input, so the whole
    // box acts as the field.
    Element::Events(GetElement<QQuickItem>("DescriptionBackgroundElement")).Tapped.connect([this](QQuickItem*, auto&) {
        m_descriptionInput->forceActiveFocus();
    });
    // Marking the press handled keeps it from going on to other handlers.
    m_uploadButton->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        UploadButtonPressed();
    });
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        CloseButtonPressed();
    });
    UpdateUploadButton();
}

std::string YouTubeShare::Title() const { return m_titleInput->Text().toStdString(); }

void YouTubeShare::SetTitle(const std::string& title)
{
    m_titleInput->SetText(QString::fromStdString(title));
    UpdateUploadButton();
}

std::string YouTubeShare::Description() const { return m_descriptionInput->Text().toStdString(); }

void YouTubeShare::SetDescription(const std::string& description)
{
    m_descriptionInput->SetText(QString::fromStdString(description));
    UpdateUploadButton();
}

void YouTubeShare::LocalizeComponent()
{
    const auto flow = LocalizationManager::FlowDirection();
    // These four elements follow the language's reading direction, right to left where the
    // language needs it.
    for (const char* name : {"PopupMain", "ContentStackPanel", "TitleInputElement", "DescriptionInputElement"})
        Element::SetFlowDirection(GetElement<QQuickItem>(name), flow);
    GetElement<Runtime::Xaml::TextBlock>("TitleTextElement")->SetText(QString::fromStdString(LocalizationManager::YtFieldTitle()));
    // The title falls back to the literal "Title" when the grid has no usable text.
    m_titleInput->SetText(QString::fromStdString(ShareText("VIDEOTITLE").value_or("Title")));
    GetElement<Runtime::Xaml::TextBlock>("DescriptionTextElement")
        ->SetText(QString::fromStdString(LocalizationManager::YtFieldDescription()));
    // The fallback hint is placed as real text, so Description returns it unless the user edits
    // it.
    m_descriptionInput->SetText(QString::fromStdString(ShareText("YT").value_or(LocalizationManager::YtFieldDescriptionHint())));
    m_uploadButton->SetText(LocalizationManager::RecorderMenuYoutubeUploadButton());
}

void YouTubeShare::ApplyThemes()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignImageSource(GetElement<QQuickItem>("BackgroundImage"), theme.DefaultFullScreenDialogBackgroundUri);
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    close->SetSource("ms-appx:///Assets/UI/close_button.png");
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    m_uploadButton->SetSource("ms-appx:///Assets/UI/button_background.9.png");
    UITheme::AssignSource(m_uploadButton, theme.DefaultButtonBackgroundUri);
    UITheme::AssignFont(m_uploadButton, theme.PopupButtonFont);
    UITheme::AssignForegroundColor(m_uploadButton, theme.DefaultButtonTextColor);
    for (const char* name : {"TitleTextElement", "DescriptionTextElement"}) {
        auto* label = GetElement<Runtime::Xaml::TextBlock>(name);
        UITheme::AssignFont(label, theme.PopupFont);
        UITheme::AssignForegroundColor(label, theme.DefaultTextColor);
    }
    auto* titleBackground = GetElement<UI::NinePatchImage>("TitleBackgroundElement");
    auto* descriptionBackground = GetElement<UI::NinePatchImage>("DescriptionBackgroundElement");
    UITheme::AssignSource(titleBackground, theme.DefaultSingleLineInputBoxBackgroundUri);
    UITheme::AssignSource(descriptionBackground, theme.DefaultMultiLineInputBoxBackgroundUri);
    UITheme::AssignFont(m_titleInput, theme.InputFont);
    UITheme::AssignFont(m_descriptionInput, theme.InputFont);
    UITheme::AssignForegroundColor(m_titleInput, theme.DefaultSingleLineInputBoxTextColor);
    UITheme::AssignForegroundColor(m_descriptionInput, theme.DefaultMultiLineInputBoxTextColor);
    // Runs after the general assignments so the newer design's title background and button picture
    // replace them.
    if (Core::AppConfiguration::DesignVersion() >= 2) {
        // The newer design: the 65-pixel input line and the primary button.
        UITheme::AssignSource(titleBackground, theme.NinePatch65OneLineInputBackgroundUri);
        UITheme::AssignSource(m_uploadButton, theme.NinePatch75PrimaryButtonBackgroundUri);
    }
}

void YouTubeShare::UpdateUploadButton()
{
    // Only the title decides; a title of just a blank is not empty and enables the button.
    const bool hasTitle = !m_titleInput->Text().isEmpty();
    m_uploadButton->setEnabled(hasTitle);
    m_uploadButton->setOpacity(hasTitle ? 1.0 : DisabledOpacity);
}

void YouTubeShare::UploadButtonPressed()
{
    {
        // m_buttonPressed drops a second press while one is being handled.
        std::lock_guard lock(m_buttonLock);
        if (m_buttonPressed)
            return;
        m_buttonPressed = true;
    }
    // An empty title only refreshes the button, and no result is recorded.
    if (Title().empty()) {
        UpdateUploadButton();
    } else {
        m_shareResult = YouTubeShareResult::UploadPressed;
        Finished();
    }
    // Clearing the flag lets upload be pressed again; CloseButtonPressed never clears it, so after
    // a close both handlers ignore presses.
    std::lock_guard lock(m_buttonLock);
    m_buttonPressed = false;
}

void YouTubeShare::CloseButtonPressed()
{
    {
        std::lock_guard lock(m_buttonLock);
        if (m_buttonPressed)
            return;
        m_buttonPressed = true;
    }
    m_shareResult = YouTubeShareResult::Canceled;
    Finished();
}

std::optional<double> YouTubeShare::DescriptionHeightFor(double height)
{
    // Heights up to 500 leave DescriptionGrid at whatever height it had.
    if (height <= 500)
        return std::nullopt;
    // Height 600 gives 115 + int(50) = 165; 501 gives 115 + int(0.5) = 115; from 620 on the extra
    // is capped at 60, so 175.
    return 115.0 + std::min(60.0, static_cast<double>(static_cast<int>((height - 500) * 0.5)));
}

void YouTubeShare::OnSizeChanged()
{
    // The visual state is chosen from the phone flag and the current size.
    GoToState(ProgressView::DeviceTypeFor(Utils::CommonUtils::IsPhone(), width(), height()), true);
    if (const auto descriptionHeight = DescriptionHeightFor(height()))
        GetElement<QQuickItem>("DescriptionGrid")->setHeight(*descriptionHeight);
}

QCoro::Task<bool> YouTubeShare::ShowAsync()
{
    // Opacity goes from 0 to 1 over 300 ms with a sine ease in and out.
    return PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> YouTubeShare::HideAsync()
{
    return PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

} // namespace Veltrix::XAML
