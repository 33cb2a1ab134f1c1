/*
 * Offers more food as a popup over the paused game. A single static guard, shared by every
 * instance and by any thread, holds the open and close flags and the presenter.
 * ShowAfterChildModeCheck claims the open flag and posts OpenAsync to the UI thread. OpenAsync
 * asks CanShow, holds the game still, builds a fresh control, presents it and then frees the flag.
 * Each built control gets a FoodBuyLogic, which fills the watch-video button and the texts through
 * the IFoodBuyView setters. ShowAsync and HideAsync fade the control in and out and tell the
 * logic.
 */
#include "game/XAML/PurchaseControl.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/PressedEventArgs.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "appframework/AppManager.h"
#include "game/Currency/FoodBuyItemLogic.h"
#include "game/Currency/FoodBuyLogic.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/FailureLog.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>

#include <algorithm>

namespace Veltrix::Mimblet::XAML {

using Core::AppManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Grid;

namespace {

// Tag for the failure log entries written by OpenAsync.
constexpr std::string_view PurchaseControlTag = "PurchaseControl";

// Process-wide state: static methods on any thread and the UI-thread instances all read and write
// these fields under its mutex.
struct Guard {
    // Held only while the flags change (C# locks are re-entrant; nothing re-enters here).
    std::mutex lock;
    // Set from an accepted request until OpenAsync has finished, whether the popup showed, was
    // refused or failed.
    bool openButtonPressed = false;
    // Set by the first close press and cleared when HideAsync ends, so further presses during the
    // fade-out are ignored.
    bool closeButtonPressed = false;
    // An empty presenter makes PresentAsPopup use the default popup.
    PurchaseControl::Presenter presenter;
};

// A function-local static is built on first use, and C++ makes its initialisation thread-safe, so
// any thread may take the guard first.
Guard& TheGuard()
{
    static Guard guard;
    return guard;
}

} // namespace

PurchaseControl::PurchaseControl(bool forceVideoButton) : m_forceVideoButton(forceVideoButton)
{
    // The type is registered before the markup is loaded so the markup can create ImageButton
    // elements.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Veltrix/Mimblet/XAML/PurchaseControl.xaml");
    // Elements can be looked up only after InitializeComponent has loaded the markup.
    m_closeButton = GetElement<UI::ImageButton>("CloseButton");
    m_headerBackground = GetElement<QQuickItem>("headerBackgroundElement");
    m_packsPanel = GetElement<QQuickItem>("PacksStackPanel");
    m_menuTitle = GetElement<QQuickItem>("menuTitleElement");
    m_watchVideoElement = GetElement<QQuickItem>("WatchVideoElement");
    m_watchVideoButton = GetElement<UI::ImageButton>("WatchVideoButton");
    m_priceText = GetElement<Runtime::Xaml::TextBlock>("PriceButtonTextElement");
    m_amountText = GetElement<Runtime::Xaml::TextBlock>("AmountElement");
    m_nothingToOfferText = GetElement<Runtime::Xaml::TextBlock>("NothingToOfferElement");
    // Hides the nothing-to-offer line until the logic gives it a text.
    SetNothingToOfferText({});
    m_watchVideoButton->SetSource("ms-appx:///Assets/video.png");
    m_watchVideoButton->SetUsePressedState(true);
    m_connections.emplace_back(m_watchVideoButton->Pressed.connect([this](UI::ImageButton*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        // The press handler cannot wait. The coroutine is wrapped in Runtime::FailOnException and
        // runs on without being awaited.
        Runtime::Forget(Runtime::FailOnException(WatchVideoPressed()));
    }));
    UI::Themes::UITheme::AssignSource(m_closeButton, UI::Themes::UITheme::Values().DefaultCloseButtonUri);
    m_connections.emplace_back(m_closeButton->Pressed.connect([this](UI::ImageButton*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        CloseButtonPressed();
    }));
    m_connections.emplace_back(Element::Events(this).SizeChanged.connect([this](QQuickItem*, auto&) { OnSizeChanged(); }));
    // Created last, once every element the view setters use has been fetched, because the logic
    // gets this control as its view.
    m_logic = Currency::FoodBuyLogic::CreateInstance(*this);
    m_logic->ForceVideoButton = forceVideoButton;
}

PurchaseControl::~PurchaseControl()
{
    // The logic hears OnHide whenever the control is destroyed, whether or not HideAsync ran.
    if (m_logic)
        m_logic->OnHide();
}

void PurchaseControl::SetPresenter(Presenter presenter)
{
    std::lock_guard lock(TheGuard().lock);
    TheGuard().presenter = std::move(presenter);
}

bool PurchaseControl::OpeningInProgress()
{
    std::lock_guard lock(TheGuard().lock);
    return TheGuard().openButtonPressed;
}

void PurchaseControl::ShowAfterChildModeCheck()
{
    {
        // The test and the set are one step: two requests at once never both pass.
        std::lock_guard lock(TheGuard().lock);
        if (TheGuard().openButtonPressed)
            return;
        TheGuard().openButtonPressed = true;
        // A new opening clears any close press left over from the last popup, so the new close
        // button responds.
        TheGuard().closeButtonPressed = false;
    }
    // Control and popup work must run on the UI thread. OpenAsync is posted there and not awaited,
    // so this returns at once on any thread.
    Utils::CommonUtils::RunOnUIThread([] { Runtime::Forget(OpenAsync()); });
}

QCoro::Task<> PurchaseControl::OpenAsync()
{
    // The outer catch covers failures in CanShow. Either way the open flag is cleared at the end.
    try {
        if (co_await CanShow()) {
            AppManager::PreventGamePlayback(PlaybackReason);
            // The inner catch keeps AllowGamePlayback paired with PreventGamePlayback even when
            // presenting throws.
            try {
                // Each opening builds its own control with forceVideoButton false.
                co_await PresentAsPopup(std::make_shared<PurchaseControl>(false));
            } catch (const std::exception& e) {
                WinUtils::Log::FailureLog::Write(WinUtils::Log::Logger::LogLevel::ERROR, PurchaseControlTag, e, "The purchase control failed");
            }
            AppManager::AllowGamePlayback(PlaybackReason);
        }
    } catch (const std::exception& e) {
        WinUtils::Log::FailureLog::Write(WinUtils::Log::Logger::LogLevel::ERROR, PurchaseControlTag, e, "The purchase control could not open");
    }
    // Clearing the flag lets the next ShowAfterChildModeCheck open the popup again.
    std::lock_guard lock(TheGuard().lock);
    TheGuard().openButtonPressed = false;
}

QCoro::Task<> PurchaseControl::PresentAsPopup(std::shared_ptr<PurchaseControl> control)
{
    // The presenter is copied under the lock and called outside it. A presenter that calls
    // SetPresenter or OpeningInProgress therefore cannot deadlock on the non-recursive mutex.
    Presenter presenter;
    {
        std::lock_guard lock(TheGuard().lock);
        presenter = TheGuard().presenter;
    }
    if (presenter)
        co_await presenter(std::move(control));
    else
        co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(control));
}

QCoro::Task<bool> PurchaseControl::CanShow()
{
    // Outside child mode the control may show without asking.
    if (!Parlora::ParloraApplicationSettings::IsChildMode())
        co_return true;
    // Game playback is held under a reason of its own while the parents' lock is asked. Only
    // ChildLockResult::Success lets the control show.
    AppManager::PreventGamePlayback(ChildLockReason);
    const auto result = co_await Veltrix::XAML::ChildLockControl::AskAsync();
    AppManager::AllowGamePlayback(ChildLockReason);
    co_return result == Veltrix::XAML::ChildLockResult::Success;
}

QCoro::Task<bool> PurchaseControl::ShowAsync()
{
    // The logic is told first, then the control fades from opacity 0 to 1 over FadeMilliseconds
    // (100 ms).
    m_logic->OnShow();
    co_return co_await Veltrix::XAML::PopupFade::Run(this, 0, 1, FadeMilliseconds, UI::Animations::EasingFunction::Linear);
}

QCoro::Task<bool> PurchaseControl::HideAsync()
{
    // The control may be destroyed during the fade. The QPointer turns null then, so the logic is
    // not touched through a dead object.
    QPointer<PurchaseControl> self(this);
    const bool done = co_await Veltrix::XAML::PopupFade::Run(this, 1, 0, FadeMilliseconds, UI::Animations::EasingFunction::Linear);
    if (self)
        m_logic->OnHide();
    // The close flag is cleared even when the control is gone.
    std::lock_guard lock(TheGuard().lock);
    TheGuard().closeButtonPressed = false;
    // True only when the fade completed and the control still exists.
    co_return done && self;
}

void PurchaseControl::CloseButtonPressed()
{
    {
        std::lock_guard lock(TheGuard().lock);
        if (TheGuard().closeButtonPressed)
            return;
        TheGuard().closeButtonPressed = true;
    }
    Finished();
}

// The popup interface closes directly, without the close-press guard.
void PurchaseControl::Close() { Finished(); }

void PurchaseControl::SetWatchVideoButtonVisible(bool visible)
{
    Element::SetVisibility(m_watchVideoElement, visible ? Runtime::Xaml::Visibility::Visible : Runtime::Xaml::Visibility::Collapsed);
}

void PurchaseControl::SetWatchVideoButtonLogic(std::shared_ptr<Currency::FoodBuyItemLogic> logic)
{
    m_watchVideoLogic = std::move(logic);
    if (m_watchVideoLogic)
        m_watchVideoLogic->Update(*this);
}

void PurchaseControl::SetWatchVideoButtonPriceText(const std::string& text) { m_priceText->SetText(QString::fromStdString(text)); }

void PurchaseControl::SetWatchVideoButtonFoodAmount(int32_t amount)
{
    // The free offer shows no amount.
    m_amountText->SetText(amount > 0 ? QString::number(amount) : QString());
}

void PurchaseControl::SetNothingToOfferText(const std::string& text)
{
    m_nothingToOfferText->SetText(QString::fromStdString(text));
    // An empty text collapses the line, so no blank space is reserved.
    Element::SetVisibility(m_nothingToOfferText, text.empty() ? Runtime::Xaml::Visibility::Collapsed : Runtime::Xaml::Visibility::Visible);
}

QCoro::Task<> PurchaseControl::WatchVideoPressed()
{
    // The copied pointer keeps the item logic alive through the await, even if
    // SetWatchVideoButtonLogic replaces it meanwhile.
    if (auto logic = m_watchVideoLogic)
        co_await logic->Clicked();
}

void PurchaseControl::OnSizeChanged()
{
    // For example, 1280×720 off a phone is tall, giving the title a -20 top margin, while any
    // phone gets -10.
    const bool tall = height() > 700 && !Utils::CommonUtils::IsPhone();
    Element::SetMargin(m_menuTitle, {0, tall ? -20.0 : -10.0, 0, 0});
    // The height > 0 test avoids a division by zero before layout. 1280/720 ≈ 1.78 is wide, and
    // 800/1000 = 0.8 is not.
    const bool wide = height() > 0 && width() / height() > 1.4;
    // A maximum height: a title that fits keeps its own height, so it stands centred on
    // the header picture (a taller box drew its line at the box's top, over the edge).
    m_menuTitle->setHeight(std::min(wide ? 80.0 : 65.0, m_menuTitle->implicitHeight()));
    // When wide, the ribbon fills row 1 only. Otherwise the shelf spans rows 0 and 1.
    UI::Themes::UITheme::AssignImageSource(m_headerBackground, wide ? "ms-appx:///Assets/header_ribbon.png" : "ms-appx:///Assets/shelf.png");
    Grid::SetRow(m_headerBackground, wide ? 1 : 0);
    Grid::SetRowSpan(m_headerBackground, wide ? 1 : 2);
    // The title stands on the header's picture: on the ribbon's row where the window is
    // wide (over both rows it sat above the ribbon), on the shelf's two rows otherwise.
    Grid::SetRow(m_menuTitle, wide ? 1 : 0);
    Grid::SetRowSpan(m_menuTitle, wide ? 1 : 2);
    // The orientation changes only if the packs panel really is a StackPanel. Packs sit side by
    // side when wide and stacked otherwise.
    if (auto* packs = qobject_cast<Runtime::Xaml::StackPanel*>(m_packsPanel))
        packs->SetOrientation(wide ? Runtime::Xaml::StackPanel::Horizontal : Runtime::Xaml::StackPanel::Vertical);
    // The width leaves 40 for the margins, clamped to 0..450. A width of 300 gives 260, 1000 gives
    // 450, and 30 gives 0.
    m_packsPanel->setWidth(std::min(450.0, std::max(0.0, width() - 40)));
}

} // namespace Veltrix::Mimblet::XAML
