#include "Parlora/Veltrix/XAML/AgeGateControl.h"

#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "Parlora/Veltrix/XAML/MakerSite.h"
#include "Parlora/Veltrix/XAML/ScreenPresenter.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/clock/Clock.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/DispatcherTimer.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/KeyboardFocus.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Run.h"
#include "runtime/xaml/ScrollViewer.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/TextBlock.h"

#include <QDateTime>
#include <QPointer>

#include <chrono>
#include <cmath>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::KeyboardFocus;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;

namespace {

constexpr int FirstYear = 1900;
// Years up to this many before the current one are old enough.
constexpr int AgeLimitYears = 13;
constexpr int VisibleRows = 3;
constexpr double RowTextHeight = 40;   // plus 5 above and below: the markup's 150 for three rows
constexpr const char* ArrowUpUri = "ms-appx:///Assets/UI/arrow_up.png";
constexpr const char* ArrowDownUri = "ms-appx:///Assets/UI/arrow_down.png";
const QColor FallbackBodyColor(255, 248, 236);   // the body without a background picture

// Made on each use: the settings store it reads may be replaced (tests, a data reset).
using StoredResult = WinUtils::Storage::IsolatedStorageProperty<std::int32_t>;
StoredResult Stored() { return StoredResult(AgeGateControl::SettingKey, static_cast<std::int32_t>(AgeGateResult::Unknown)); }

ScreenPresenter<bool()>& GridAsks()
{
    static ScreenPresenter<bool()> asks;
    return asks;
}

QString WithLineBreaks(const std::string& text)
{
    return QString::fromStdString(text).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

} // namespace

AgeGateControl::AgeGateControl(bool preventCancel, QQuickItem* parent)
    : UserControl(parent), m_preventCancel(preventCancel), m_year(CurrentYear())
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/AgeGate.xaml");
    m_popupBackground = GetElement<QQuickItem>("PopupBackground");
    m_popupMain = GetElement<QQuickItem>("PopupMain");
    m_yearStackPanel = GetElement<Runtime::Xaml::StackPanel>("YearStackPanel");
    m_instructionsText = GetElement<Runtime::Xaml::TextBlock>("InstructionsText");
    m_closeButton = GetElement<UI::ImageButton>("CloseButton");
    m_okButton = GetElement<UI::NinePatchButton>("OkButton");
    m_scrollViewer = std::make_unique<Runtime::Xaml::ScrollViewer>(GetElement<QQuickItem>("scrollViewer"));
    ApplyStyles();
    PrepaireStackPanel();
    LocalizeComponent();

    m_okButton->Pressed.connect([this](UI::NinePatchButton*, auto&) { OKButtonPressed(); });
    m_closeButton->Pressed.connect([this](UI::ImageButton*, auto&) { CloseButtonPressed(); });
    auto* privacyLink = GetElement<QQuickItem>("PrivacyPolicyButtonElement");
    // Without the maker's site there is nothing to open: no link is drawn.
    Element::SetVisibility(privacyLink, MakerSite::Page(MakerSite::PrivacyPolicyPath) ? Visibility::Visible : Visibility::Collapsed);
    Element::Events(privacyLink).Tapped.connect([this](QQuickItem*, auto&) { Runtime::Forget(PrivacyPolicyTapped()); });
    for (const bool up : {true, false}) {
        auto* arrow = GetElement<QQuickItem>(up ? "ArrowUp" : "ArrowDown");
        Runtime::Xaml::ImageSource::Set(arrow, up ? ArrowUpUri : ArrowDownUri);
        arrow->setActiveFocusOnTab(true);   // Tab reaches it, Return steps the years as a tap does
        // So does its arrow key, again with each of a held key's repeats.
        KeyboardFocus::SetKey(*arrow, up ? Qt::Key_Up : Qt::Key_Down, KeyboardFocus::Held::StepsOn);
        auto& events = Element::Events(arrow);
        events.PointerPressed.connect([this, up](QQuickItem*, auto&) { Runtime::Forget(ArrowPressed(up)); });
        events.PointerReleased.connect([this, up](QQuickItem*, auto&) { ArrowReleased(up); });
    }
    Element::Events(this).SizeChanged.connect([this](QQuickItem*, auto&) {
        OnSizeChanged();
        StartAtSeparator();
    });
    OnSizeChanged();
    auto loaded = std::make_shared<boost::signals2::scoped_connection>();
    *loaded = Element::Events(this).Loaded.connect([this, loaded](QQuickItem*) {
        loaded->disconnect();   // once
        Runtime::Forget(PrepareScroller());
    });
    Element::SetVisibility(m_closeButton, m_preventCancel ? Visibility::Collapsed : Visibility::Visible);
}

AgeGateControl::~AgeGateControl() = default;

// Settings

std::int32_t AgeGateControl::CurrentAgeGateResult() { return Stored().Value(); }

void AgeGateControl::SetGridAsksForAgeGate(std::function<bool()> asks) { GridAsks().Set(std::move(asks)); }

QCoro::Task<std::int32_t> AgeGateControl::AcquireUserAgeAsync(bool preventCancel)
{
    if (!preventCancel) {
        const auto asks = GridAsks().Get();
        if (!asks || !asks())
            co_return static_cast<std::int32_t>(AgeGateResult::Passed);
    }
    const std::int32_t stored = Stored().Value();
    if (stored != static_cast<std::int32_t>(AgeGateResult::Unknown))
        co_return stored;
    Parlora::Events::EventTracker::Instance()->AddEvent("game-features", "sharing-question");
    auto gate = std::make_shared<AgeGateControl>(preventCancel);
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(gate, 0, true);
    const std::int32_t result = gate->Result();
    Parlora::Events::EventTracker::Instance()->AddEvent(
        "game-features", "sharing-enabled", result == static_cast<std::int32_t>(AgeGateResult::Passed) ? "yes" : "no");
    Stored().SetValue(result);
    co_return result;
}

// Look

void AgeGateControl::ApplyStyles()
{
    const auto& theme = UITheme::Values();
    auto* link = GetElement<Runtime::Xaml::TextBlock>("PrivacyPolicyButtonElement");
    UITheme::AssignFont(link, theme.BoldFont);
    UITheme::AssignForegroundColor(link, theme.InfoFooterLinksColor);
    UITheme::AssignForegroundColor(m_instructionsText, theme.DefaultTextColor);
    UITheme::AssignFont(m_instructionsText, theme.PopupTitleFont);
    UITheme::AssignSource(m_okButton, theme.DefaultButtonBackgroundUri);
    UITheme::AssignForegroundColor(m_okButton, theme.DefaultButtonTextColor);
    UITheme::AssignFont(m_okButton, theme.ExtraBold);
    if (theme.DefaultPlatformDialogBackgroundUri.empty())
        GetElement<Runtime::Xaml::Grid>("PopupMain")->SetBackground(FallbackBodyColor);
}

void AgeGateControl::LocalizeComponent()
{
    m_instructionsText->SetText(WithLineBreaks(LocalizationManager::WhatYear()));
    const auto flow = LocalizationManager::FlowDirection();
    Element::SetFlowDirection(m_instructionsText, flow);
    Element::SetFlowDirection(m_yearStackPanel, flow);
    m_okButton->SetText(LocalizationManager::Ok());
    for (auto* piece : GetElement<Runtime::Xaml::TextBlock>("PrivacyPolicyButtonElement")->Inlines())
        if (auto* run = qobject_cast<Runtime::Xaml::Run*>(piece); run && run->objectName() == QLatin1String("PrivacyPolicyRunElement"))
            run->SetText(QString::fromStdString(LocalizationManager::PrivacyPolicy()));
}

void AgeGateControl::OnSizeChanged()
{
    const bool phone = Utils::CommonUtils::IsPhone() || width() < UITheme::PlatformDialogMaxWidth
                       || height() < UITheme::PlatformDialogMaxHeigh;
    GoToState(phone ? "phone" : "desktop", true);
    const auto& theme = UITheme::Values();
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundImage"), theme.DefaultPlatformDialogBackgroundUri);
    UITheme::AssignSource(m_closeButton,
                          theme.ModalViewCloseButtonUri.empty() ? theme.DefaultCloseButtonUri : theme.ModalViewCloseButtonUri);
    UITheme::AssignMargin(m_closeButton, theme.ModalViewCloseButtonMargin);
}

// The year column

int AgeGateControl::CurrentYear()
{
    const auto now = Runtime::Clock::Current()->WallTimeMs();
    return QDateTime::fromMSecsSinceEpoch(now).date().year();   // local time
}

void AgeGateControl::PrepaireStackPanel()
{
    AddStackPanelItem({});
    for (int year = m_year; year >= FirstYear; --year) {
        AddStackPanelItem(std::to_string(year));
        if (year == m_year - AgeLimitYears)
            AddStackPanelItem(Separator);
    }
    AddStackPanelItem({});
}

void AgeGateControl::AddStackPanelItem(const std::string& text)
{
    auto item = std::make_shared<Runtime::Xaml::TextBlock>();
    item->SetText(QString::fromStdString(text));
    item->SetTextAlignment(Runtime::Xaml::TextBlock::Center);
    Element::SetHorizontalAlignment(item.get(), Element::Center);
    const auto& theme = UITheme::Values();
    item->SetForeground(theme.DarkAccentThemeColor.value_or(QColor(0, 0, 100)));
    UITheme::AssignFont(item.get(), theme.SemiBold);
    item->SetFontWeight(600);
    item->SetFontSize(30);
    item->setHeight(RowTextHeight);   // rows of one height, so that three fill the scroller
    Element::SetMargin(item.get(), {0, 5, 0, 5});
    Element::AppendChild(m_yearStackPanel, std::move(item));
}

std::vector<std::string> AgeGateControl::YearTexts() const
{
    std::vector<std::string> texts;
    for (auto* child : Element::Children(m_yearStackPanel))
        texts.push_back(static_cast<Runtime::Xaml::TextBlock*>(child)->Text().toStdString());
    return texts;
}

// The scroller

QCoro::Task<> AgeGateControl::PrepareScroller()
{
    const QPointer<AgeGateControl> self(this);
    co_await Runtime::Delay(std::chrono::milliseconds(TimerIntervalMs));   // let the layout settle
    if (!self)
        co_return;
    m_timer = std::make_unique<Runtime::Xaml::DispatcherTimer>();
    m_timer->SetInterval(std::chrono::milliseconds(TimerIntervalMs));
    m_timer->Tick.connect([this] { TimerTick(); });
    m_cnt = static_cast<int>(Element::Children(m_yearStackPanel).size());
    m_scrollViewer->ViewChanged.connect([this](auto&, const auto&) { OnScrollViewerUpdated(); });
    StartAtSeparator();
}

// The first position: the separator in the middle row. Only from then on does the
// middle row hold what the user chose; until the column has a height it waits for the
// next size change.
void AgeGateControl::StartAtSeparator()
{
    if (m_ready || !m_timer || !MeasureRows())
        return;
    m_ready = true;
    m_index = AgeLimitYears + 1;   // the top row shows the last year that fails
    ScrollToRow(m_index);
}

// The height of one row: the scrollable height over the rows that can reach the top.
// False while the column has no height yet (not laid out, or hidden).
bool AgeGateControl::MeasureRows()
{
    if (m_cnt <= VisibleRows)
        return false;
    const double hei = m_scrollViewer->ScrollableHeight() / (m_cnt - VisibleRows);
    if (!(hei > 0) || !std::isfinite(hei))
        return false;
    m_hei = hei;
    return true;
}

// Nothing before the column is set up: there are no rows to go to yet.
void AgeGateControl::ScrollToRow(int row)
{
    if (!(m_hei > 0) || m_cnt <= VisibleRows)
        return;
    row = std::clamp(row, 0, m_cnt - VisibleRows);
    m_scrollViewer->ChangeView(std::nullopt, std::floor(1 + m_hei * row));
}

void AgeGateControl::OnScrollViewerUpdated()
{
    if (!m_ready)
        return;
    m_index = std::clamp(static_cast<int>(std::lround(m_scrollViewer->VerticalOffset() / m_hei)), 0, m_cnt - VisibleRows);
    m_timer->Stop();
    m_timer->Start();   // ticks 50 ms after the scrolling comes to rest
}

void AgeGateControl::TimerTick()
{
    if (m_upPressed) {
        ScrollToRow(m_index - 1);
    } else if (m_downPressed) {
        ScrollToRow(m_index + 1);
    } else {
        ScrollToRow(m_index);   // snap to the nearest row
        m_timer->Stop();
    }
}

QCoro::Task<> AgeGateControl::ArrowPressed(bool up)
{
    (up ? m_wantToScrollUp : m_wantToScrollDown) = true;
    if (m_timer)
        m_timer->Stop();
    const QPointer<AgeGateControl> self(this);
    co_await Runtime::Delay(std::chrono::milliseconds(ScrollPauseThresholdMs));
    if (!self || !(up ? m_wantToScrollUp : m_wantToScrollDown))
        co_return;
    (up ? m_upPressed : m_downPressed) = true;
    if (m_timer)
        m_timer->Stop();
    ScrollToRow(m_index + (up ? -1 : 1));
}

void AgeGateControl::ArrowReleased(bool up)
{
    (up ? m_upPressed : m_downPressed) = false;
    (up ? m_wantToScrollUp : m_wantToScrollDown) = false;
    ScrollToRow(m_index + (up ? -1 : 1));
}

// The middle row's item, when the column is set up and the row is a year or the
// separator (never one of the empty end items).
std::optional<int> AgeGateControl::SelectedIndex() const
{
    if (!m_ready)
        return std::nullopt;
    const int item = m_index + 1;
    if (item < 1 || item > m_cnt - 2)
        return std::nullopt;
    return item;
}

std::string AgeGateControl::SelectedText() const
{
    const auto item = SelectedIndex();
    return item ? YearTexts()[static_cast<std::size_t>(*item)] : std::string();
}

// Answers

void AgeGateControl::OKButtonPressed()
{
    if (m_buttonPressed)
        return;
    m_buttonPressed = true;
    // Before the column is set up (laid out with a height) the middle row holds nothing
    // the user chose: no answer is taken then. SelectedText is empty.
    const std::string text = SelectedText();
    bool parsed = false;
    int year = 0;
    if (!text.empty() && text != Separator) {
        try {
            year = std::stoi(text);
            parsed = true;
        } catch (const std::exception&) {
        }
    }
    if (!parsed) {
        m_buttonPressed = false;
        return;
    }
    m_result = static_cast<std::int32_t>(year < m_year - AgeLimitYears ? AgeGateResult::Passed : AgeGateResult::Failed);
    Finished();   // the press stays taken: a second OK does nothing
}

void AgeGateControl::CloseButtonPressed()
{
    if (!m_buttonPressed)
        Finished();
}

QCoro::Task<> AgeGateControl::PrivacyPolicyTapped()
{
    if (m_buttonPressed)
        co_return;
    const auto address = MakerSite::Page(MakerSite::PrivacyPolicyPath);
    if (!address)
        co_return;
    m_buttonPressed = true;
    WinUtils::Launcher::LaunchUri(*address);   // the result is of no interest
    m_buttonPressed = false;
}

// Popup

QCoro::Task<bool> AgeGateControl::ShowAsync()
{
    UI::Animations::AnimationHelper::AnimatePopupIn(m_popupBackground, m_popupMain);
    co_await Runtime::Delay(std::chrono::milliseconds(300));
    co_return true;
}

QCoro::Task<bool> AgeGateControl::HideAsync()
{
    if (m_preventCancel)
        co_return false;
    co_await UI::Animations::AnimationHelper::AnimatePopupOut(m_popupBackground, m_popupMain);
    co_return true;
}

} // namespace Veltrix::XAML
