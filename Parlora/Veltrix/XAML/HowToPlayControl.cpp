/*
 * Builds the how-to-play page at run time. The constructor loads the markup, themes it, sets the
 * title and picks a visual state. LoadFromHTMLUri then reads a page, runs it through
 * HowToPlayParser and appends to ElementsPanel a subtitle, one two-column row per item and a
 * closing heading, in that order. Each new element is styled from the markup's own styles before
 * it is appended. A load counter lets only the latest load fill the panel, and a recording answer
 * held in a function-local static decides which items the parser keeps.
 */
#include "Parlora/Veltrix/XAML/HowToPlayControl.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/DialogControl.h"
#include "Parlora/Veltrix/XAML/FullScreenPageTheme.h"
#include "Parlora/Veltrix/XAML/HowToPlayParser.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Launcher.h"
#include "runtime/storage/IRandomAccessStream.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/GridLength.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::GridLength;
using Runtime::Xaml::TextBlock;
using UI::Animations::EasingFunction;
using UI::Themes::UITheme;

namespace {

// Held in a function-local static so it exists before any control does; an empty function means no
// answer is installed, which LoadFromHTMLUri reads as false.
std::function<bool()>& RecordingAvailable()
{
    static std::function<bool()> isAvailable;   // set once at start-up, UI thread
    return isAvailable;
}

} // namespace

HowToPlayControl::HowToPlayControl(QQuickItem* parent) : UserControl(parent)
{
    // The markup names an ImageButton, so the type is registered before InitializeComponent builds
    // it.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/HowToPlayControl.xaml");
    setOpacity(0);   // until ShowAsync fades it in
    ApplyTheme();
    // Lets the scrolled rows follow the language's direction, right to left where it reads that
    // way.
    Element::SetFlowDirection(GetElement<QQuickItem>("ScrollViewElement"), Parlora::Localization::LocalizationManager::FlowDirection());
    GetElement<TextBlock>("TitleElement")
        ->SetText(QString::fromStdString(Parlora::Localization::LocalizationManager::GetString("InfoWebButtonHowToPlay")).toUpper());
    // The close button only raises Finished; whoever shows the popup takes it down.
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](UI::ImageButton*, auto&) { Finished(); });
    connect(this, &QQuickItem::widthChanged, this, &HowToPlayControl::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &HowToPlayControl::OnSizeChanged);
    // Called once so the first layout gets its state before any size change arrives.
    OnSizeChanged();
}

void HowToPlayControl::ApplyTheme()
{
    // The title stands on the page's own background, as the subtitles do: it takes their
    // colour where the theme sets one (the menu title colour suits a title bar).
    FullScreenPageTheme::Apply(GetElement<QQuickItem>("BackgroundImage"), GetElement<UI::ImageButton>("CloseButton"),
                               GetElement<TextBlock>("TitleElement"), UITheme::Values().HowToPlaySubtitleTextColor);
}

// Example: a 400 by 800 control is narrower than 450, so it goes to "phone" without animating; 800
// by 800 goes to "desktop".
void HowToPlayControl::OnSizeChanged() { GoToState(DialogControl::DeviceTypeFor(width(), height()), false); }

// Replaces any answer installed before; an empty function turns the recording items off again.
void HowToPlayControl::SetVideoRecordingAvailable(std::function<bool()> isAvailable) { RecordingAvailable() = std::move(isAvailable); }

QCoro::Task<> HowToPlayControl::LoadFromHTMLUri(std::string pageUri, bool addPrivo)
{
    // The old rows go at once, before the read, so a slow read shows an empty page rather than the
    // previous one.
    Element::ClearChildren(GetElement<QQuickItem>("ElementsPanel"));
    // Example: loads 1 and 2 start; load 1's read ends after load 2 began, finds m_loads at 2 and
    // drops its result.
    const std::uint64_t load = ++m_loads;
    // The control may be destroyed during the read; the QPointer becomes null then, and the check
    // below stops before any member is touched.
    QPointer<HowToPlayControl> self(this);
    auto stream = co_await Utils::FileUtils::GetFileStreamAsync(std::move(pageUri));
    // Gone, or a newer load started while this one read: that one fills the rows.
    if (!self || m_loads != load)
        co_return;
    const auto& recording = RecordingAvailable();
    // Parse throws when the page has no list; the task then fails after the panel was cleared, so
    // the page stays empty.
    AddContent(HowToPlayParser::Parse(Runtime::ReadToEnd(*stream), recording && recording()));
    // The privacy rows go after the parsed content, at the end of the panel.
    if (addPrivo)
        AddPrivo();
}

void HowToPlayControl::AddContent(const HowToPlayContent& content)
{
    // Rows appear as subtitle, items, then heading; a missing subtitle or heading is simply
    // skipped.
    if (content.Subtitle)
        AddSubtitle(*content.Subtitle);
    for (const auto& item : content.Items)
        AddHowToItem(item);
    if (content.Heading)
        AddSubtitle(*content.Heading);
}

// A key with no matching style leaves the element as it was made.
void HowToPlayControl::ApplyStyle(QQuickItem* element, const char* key)
{
    // The styles sit in the markup's root, an ancestor of the rows' panel.
    if (const auto* style = Runtime::Xaml::Style::Find(GetElement<QQuickItem>("ElementsPanel"), key))
        Runtime::Xaml::Style::Apply(element, style);
}

void HowToPlayControl::AddSubtitle(const std::string& text)
{
    auto subtitle = std::make_shared<TextBlock>();
    ApplyStyle(subtitle.get(), "HowToPlaySubtitle");
    subtitle->SetText(QString::fromStdString(text));
    subtitle->SetWrap(true);
    subtitle->SetTextAlignment(TextBlock::Left);
    // Alignment, weight and colour are written after the style is applied.
    subtitle->SetFontWeight(600);
    UITheme::AssignForegroundColor(subtitle.get(), UITheme::Values().HowToPlaySubtitleTextColor);
    Element::AppendChild(GetElement<QQuickItem>("ElementsPanel"), std::move(subtitle));
}

void HowToPlayControl::AddHowToItem(const std::string& text)
{
    Element::AppendChild(GetElement<QQuickItem>("ElementsPanel"), CreateAGridItem(text));
}

std::shared_ptr<QQuickItem> HowToPlayControl::CreateAGridItem(const std::string& text)
{
    auto row = std::make_shared<Runtime::Xaml::Grid>();
    // Column 0 is a fixed 50 pixels for the tick; column 1 takes the remaining width for the
    // wrapped text.
    row->SetColumnDefinitions({GridLength::Pixels(50), GridLength::Star()});
    auto tick = Runtime::Xaml::ElementFactory::Create("Image");
    ApplyStyle(tick.get(), "HowToPlayItemImage");
    UITheme::AssignImageSource(tick.get(), UITheme::Values().HowToPlayThickUri);
    auto label = std::make_shared<TextBlock>();
    ApplyStyle(label.get(), "HowToPlayItemText");
    label->SetText(QString::fromStdString(text));
    label->SetWrap(true);
    UITheme::AssignForegroundColor(label.get(), UITheme::Values().HowToPlayTextColor);
    // The label goes to column 1; the tick stays in the default column 0.
    Runtime::Xaml::Grid::SetColumn(label.get(), 1);
    Element::AppendChild(row.get(), std::move(tick));
    Element::AppendChild(row.get(), std::move(label));
    return row;
}

void HowToPlayControl::AddPrivo()
{
    // The parser drops list items that mention the seal, so the notice comes only from this
    // constant, as an ordinary ticked row with the seal button after it.
    AddHowToItem(PrivoText);
    auto button = std::make_shared<UI::ImageButton>();
    ApplyStyle(button.get(), "PrivoImageButton");
    button->SetSource(Utils::CommonUtils::CreatePlatformUri("/Images/privo_seal.png", "Parlora"));
    button->Pressed.connect([this](UI::ImageButton*, auto&) { PrivoButtonPressed(); });
    Element::AppendChild(GetElement<QQuickItem>("ElementsPanel"), std::move(button));
}

void HowToPlayControl::PrivoButtonPressed()
{
    const std::string policy = Core::AppConfiguration::PrivacyPolicyUri();
    // An empty policy address, or a tap while the flag is set, does nothing.
    if (m_buttonPressed || policy.empty())
        return;
    m_buttonPressed = true;
    // The launcher's answer changes nothing here.
    static_cast<void>(WinUtils::Launcher::LaunchUri(policy));
    m_buttonPressed = false;
}

// Fades opacity from 0, where the constructor left it, to 1 over 300 ms; the task's result is
// PopupFade's.
QCoro::Task<bool> HowToPlayControl::ShowAsync() { return PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseInOut); }

// The same fade in reverse, from 1 to 0.
QCoro::Task<bool> HowToPlayControl::HideAsync() { return PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseInOut); }

} // namespace Veltrix::XAML
