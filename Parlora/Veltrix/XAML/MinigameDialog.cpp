/*
 * Builds, shows and dismisses the modal mini-game panel. Show empties any earlier panel's icons
 * and makes a new panel, which it remembers weakly. It lays out icons and captions on two grids
 * with matching star units, stops game touches and shows the panel as a modal; once the panel has
 * a parent, it follows the navigator and fades in. A backdrop tap runs Hide, and the navigator's
 * dismissal or a page exit runs GiveTouchesBack; both share m_closed, so touches restart once.
 */
#include "Parlora/Veltrix/XAML/MinigameDialog.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/GridLength.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/Viewbox.h"

#include <exception>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::Grid;
using Runtime::Xaml::GridLength;
using UI::Animations::AnimationHelper;
using UI::Animations::EasingFunction;

namespace {

// Weak, so remembering a panel never keeps it alive: Dialog() yields null once no other owner
// holds it.
std::weak_ptr<MinigameDialog>& LastDialog()
{
    static std::weak_ptr<MinigameDialog> dialog;   // UI thread only
    return dialog;
}

// The icon grid: a half-unit margin each side of the icons (columns 0 and 1), then per
// icon a two-unit icon column (2i + 2) and a one-unit gap.
std::vector<GridLength> IconColumns(std::size_t count)
{
    // For two icons: 0.5, 0.5, 2, 1, 2, 1, seven units in all; the icons sit in columns 2 and 4.
    std::vector<GridLength> columns{GridLength::Star(0.5), GridLength::Star(0.5)};
    for (std::size_t i = 0; i < count; ++i) {
        columns.push_back(GridLength::Star(2));
        columns.push_back(GridLength::Star(1));
    }
    return columns;
}

// The caption grid, in the same units: caption i spans columns 4i + 1 to 4i + 3, a
// three-unit run centred under icon i.
std::vector<GridLength> CaptionColumns(std::size_t count)
{
    // For two icons: 0.5, then 0.5, 2, 0.5, 0px twice, then 0.5, also seven units; caption 1 spans
    // columns 5 to 7, units 3.5 to 6.5, centred on unit 5, where icon 1 (units 4 to 6) is centred
    // too.
    std::vector<GridLength> columns{GridLength::Star(0.5)};
    for (std::size_t i = 0; i < count; ++i) {
        columns.push_back(GridLength::Star(0.5));
        columns.push_back(GridLength::Star(2));
        columns.push_back(GridLength::Star(0.5));
        // The zero-width column keeps four columns per icon, which the index 4i + 1 in AddIcons
        // relies on.
        columns.push_back(GridLength::Pixels(0));
    }
    columns.push_back(GridLength::Star(0.5));
    return columns;
}

std::shared_ptr<Runtime::Xaml::TextBlock> Caption(const std::string& text)
{
    auto caption = std::make_shared<Runtime::Xaml::TextBlock>();
    caption->SetText(QString::fromStdString(text));
    caption->SetTextAlignment(Runtime::Xaml::TextBlock::Center);
    caption->SetWrap(true);
    caption->SetForeground(Qt::black);
    caption->SetFontSize(13);   // fixed: the system's text size does not scale it
    // Top-aligned so captions that wrap to different line counts still start level.
    Element::SetVerticalAlignment(caption.get(), Element::Start);
    return caption;
}

} // namespace

MinigameDialog::MinigameDialog(QQuickItem* parent) : UserControl(parent)
{
    // Registered before the markup is loaded, since the markup's BackgroundImage is of this type.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/MinigameDialog.xaml");
    Element::Events(GetElement<QQuickItem>("PopupGrid")).PointerPressed.connect([this](QQuickItem*, auto&) { Hide(); });
}

std::shared_ptr<MinigameDialog> MinigameDialog::Dialog() { return LastDialog().lock(); }

QCoro::Task<bool> MinigameDialog::Show(std::vector<std::shared_ptr<QQuickItem>> icons, std::vector<std::string> captions)
{
    try {
        // The older panel stays on screen but loses its icons, and is forgotten so Dialog()
        // returns only the new one.
        if (const auto previous = Dialog()) {
            Element::ClearChildren(previous->GetElement<QQuickItem>("IconPlaceholder"));
            LastDialog().reset();
        }
        auto panel = std::make_shared<MinigameDialog>();
        LastDialog() = panel;
        UI::Themes::UITheme::AssignSource(panel->GetElement<UI::NinePatchImage>("BackgroundImage"),
                                          UI::Themes::UITheme::Values().CurrencyAwardBackgroundUri);
        // AddIcons runs before touches are stopped, so its std::out_of_range on missing captions
        // reaches the catch with touches still on.
        panel->AddIcons(icons, captions);
        UI::GameScreenHost::StopTouchProcessing(TouchReason);
        Navigation::NavigationManager::ShowAsModal(panel);
        // No parent means ShowAsModal found no page to hold it; GiveTouchesBack restarts touches
        // and sets m_closed, so a later Hide does nothing.
        if (!panel->parentItem()) {
            WinUtils::Log::Logger::WarnT("MinigameDialog", "No page to show the mini-game panel on");
            panel->GiveTouchesBack();
            co_return true;
        }
        panel->FollowTheNavigator();
        AnimationHelper::CreateOpacityAnimation(panel.get(), 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::ErrorT("MinigameDialog", e, "The mini-game panel was not shown");
    }
    co_return true;
}

void MinigameDialog::AddIcons(const std::vector<std::shared_ptr<QQuickItem>>& icons, const std::vector<std::string>& captions)
{
    auto* iconGrid = GetElement<Grid>("IconPlaceholder");
    auto* textGrid = GetElement<Grid>("TextGrid");
    iconGrid->SetColumnDefinitions(IconColumns(icons.size()));
    textGrid->SetColumnDefinitions(CaptionColumns(icons.size()));
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const auto& icon = icons[i];
        Element::SetVerticalAlignment(icon.get(), Element::Center);
        Element::SetMargin(icon.get(), Runtime::Xaml::Thickness::Uniform(4));
        auto box = std::make_shared<Runtime::Xaml::Viewbox>();
        Element::AppendChild(box.get(), icon);
        Grid::SetRow(box.get(), 1);
        // Icon 1 lands in column 4, the two-unit column after icon 0's gap.
        Grid::SetColumn(box.get(), static_cast<int>(2 * i + 2));
        Element::AppendChild(iconGrid, box);
        auto caption = Caption(captions.at(i));   // std::out_of_range: fewer captions than icons
        Grid::SetRow(caption.get(), 0);
        Grid::SetColumn(caption.get(), static_cast<int>(4 * i + 1));
        Grid::SetColumnSpan(caption.get(), 3);
        Element::AppendChild(textGrid, caption);
    }
}

void MinigameDialog::Hide()
{
    // m_closed is shared with GiveTouchesBack, so whichever of the two runs first restarts touches
    // and the other returns early.
    if (m_closed)
        return;
    m_closed = true;
    AnimationHelper::CreateOpacityAnimation(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
    Navigation::NavigationManager::HideModalUserControl(this, false);
    UI::GameScreenHost::StartTouchProcessing(TouchReason);
}

void MinigameDialog::FollowTheNavigator()
{
    using Navigation::NavigationManager;
    // ModalViewDismissed fires for any modal view, so only this panel's own dismissal counts; the
    // scoped connections disconnect when the panel is destroyed.
    m_dismissed = NavigationManager::ModalViewDismissed.connect([this](QQuickItem* view) {
        if (view == this)
            GiveTouchesBack();
    });
    // Leaving the page drops its modal views without dismissing them one by one.
    m_pageExit = NavigationManager::PageExit.connect([this](const Navigation::PageType&) { GiveTouchesBack(); });
}

void MinigameDialog::GiveTouchesBack()
{
    // Only touches come back here: the navigator has already taken the panel away, so there is
    // nothing to fade or hide.
    if (m_closed)
        return;
    m_closed = true;
    UI::GameScreenHost::StartTouchProcessing(TouchReason);
}

} // namespace Veltrix::XAML
