/*
 * Shows at most one pack purchase screen at a time and gives the game screen back when it goes.
 * The static entry points optionally pass the child lock, check the shared slot, and build a
 * ScreenRequest that holds the slot for the whole request. The request then either awaits the
 * presenter or builds the control from the slot's factory and awaits it as a popup. An instance
 * gets its view logic from the factory at construction. ShowAsync and HideAsync connect and
 * disconnect the back key and the logic's close signal and run the slide or fade; the m_hidden
 * flag makes repeated calls do nothing.
 */
#include "Parlora/Veltrix/XAML/BuyIapControl.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/ChildLockControl.h"
#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "economy/Iap/IBuyIapLogicFactory.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/Utils/NumberFormatter.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Format.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <chrono>

namespace Veltrix::XAML {

using Localization = Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Animations::AnimationHelper;
using UI::Animations::EasingFunction;
using UI::Themes::UITheme;

namespace {

constexpr const char* TAG = "BuyIapControl";

// The one screen on display (UI thread only): set before the first suspension of a
// request, so that a second request arriving meanwhile finds it taken.
struct Slot {
    // Set by InitLogic; screens built from then on use it.
    std::shared_ptr<Parlora::Iap::IBuyIapLogicFactory> factory;
    bool taken = false;
    // A weak reference, so the slot never keeps a closed screen alive; CloseIapScreen uses it to
    // reach the screen on display.
    std::weak_ptr<BuyIapControl> screen;
};

Slot& TheSlot()
{
    static Slot slot;
    return slot;
}

ScreenPresenter<QCoro::Task<>(const std::string&, bool, BuyIapControl::OnHide)>& BuyIapPresenter()
{
    static ScreenPresenter<QCoro::Task<>(const std::string&, bool, BuyIapControl::OnHide)> presenter;
    return presenter;
}

// Frees the slot and gives the game screen back when the request ends, however it ends.
class ScreenRequest {
public:
    // Taking the slot in the constructor means it is held from the moment the guard exists. In
    // ShowIapScreen that happens before the first co_await.
    explicit ScreenRequest(bool leaveGameState) : m_leaveGameState(leaveGameState) { TheSlot().taken = true; }
    ScreenRequest(const ScreenRequest&) = delete;
    ScreenRequest& operator=(const ScreenRequest&) = delete;
    // Lives in the coroutine frame, so it runs when ShowIapScreen finishes, whether through the
    // presenter or through the popup closing. It gives the game screen back under the same reason
    // only if it was actually left.
    ~ScreenRequest()
    {
        if (m_leftGameScreen)
            UI::GameScreenHost::EnterGameScreen(BuyIapControl::GameScreenReason);
        TheSlot().taken = false;
        TheSlot().screen.reset();
    }
    void LeaveGameScreen()
    {
        if (!m_leaveGameState)
            return;
        UI::GameScreenHost::LeaveGameScreen(BuyIapControl::GameScreenReason);
        m_leftGameScreen = true;
    }

private:
    bool m_leaveGameState;
    bool m_leftGameScreen = false;
};

} // namespace

BuyIapControl::BuyIapControl(std::string callerId, Parlora::Iap::IBuyIapLogicFactory& factory, QQuickItem* parent)
    : UserControl(parent), m_callerId(std::move(callerId))
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/BuyIapControl.xaml");
    // The factory may return no logic; every later use of m_buyLogic checks for null.
    m_buyLogic = factory.CreateBuyIapViewLogicInstance(*this);
    ApplyTheme();
    auto* noItems = GetElement<Runtime::Xaml::TextBlock>("NoItemsMessage");
    Element::SetFlowDirection(noItems, Localization::FlowDirection());
    // Must be read before UpdateBalance below, which builds the header from it.
    m_localizedYouHaveText = Localization::GetString("WardrobeBuyGcYouHave");
    noItems->SetText(QString::fromStdString(Localization::GetString("OffersNoOffersAvailable")));
    SetShowNoItemsMessage(false);   // until the view logic finds no offer
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](UI::ImageButton*, auto&) { CloseButtonPressed(); });
    // Init runs after the no-items message is hidden, so the logic can still turn it on when it
    // finds no offer.
    if (m_buyLogic)
        m_buyLogic->Init();
    UpdateBalance(factory.Balance());
}

BuyIapControl::~BuyIapControl() = default;

void BuyIapControl::ApplyTheme()
{
    const auto& theme = UITheme::Values();
    auto* header = GetElement<UI::NinePatchButton>("HeaderStatus");
    UITheme::AssignSource(GetElement<UI::ImageButton>("CloseButton"), theme.DefaultCloseButtonUri);
    UITheme::AssignImageSource(GetElement<QQuickItem>("BackgroundImage"), theme.DefaultFullScreenDialogBackgroundUri);
    UITheme::AssignForegroundColor(GetElement<Runtime::Xaml::TextBlock>("NoItemsMessage"), theme.DefaultTextColor);
    UITheme::AssignForegroundColor(header, theme.DefaultLightTextColor);
    const auto frameworkImage = [](const char* path) { return Utils::CommonUtils::CreatePlatformUri(path, "Parlora"); };
    // An empty theme address falls back to the framework's own header and coin images.
    UITheme::AssignSource(header, theme.CurrencyHeaderStatusBackgroundImageUri.empty()
                                      ? frameworkImage("/Images/consumables/wardrobe_header_status.9.png")
                                      : theme.CurrencyHeaderStatusBackgroundImageUri);
    header->SetIconSource(theme.CurrencyStatusIconImageUri.empty() ? frameworkImage("/Images/consumables/wardrobe_coin_list.png")
                                                                   : theme.CurrencyStatusIconImageUri);
}

void BuyIapControl::InitLogic(std::shared_ptr<Parlora::Iap::IBuyIapLogicFactory> factory) { TheSlot().factory = std::move(factory); }

QCoro::Task<bool> BuyIapControl::ShowIapScreenWithChildModeCheck(std::string callerId, bool slideIn, bool dontLeaveGameState,
                                                                 OnHide onHideCallback)
{
    bool passed = true;
    // Outside child mode the lock is skipped and passed stays true. The lock is awaited before the
    // slot is checked, so the slot is free while it is open.
    if (Parlora::ParloraApplicationSettings::IsChildMode()) {
        const ChildLockResult result = co_await ChildLockControl::AskAsync();
        passed = result == ChildLockResult::Success;
    }
    if (passed)
        co_await ShowIapScreen(std::move(callerId), slideIn, dontLeaveGameState, std::move(onHideCallback));
    co_return passed;
}

QCoro::Task<> BuyIapControl::ShowIapScreen(std::string callerId, bool slideIn, bool dontLeaveGameState, OnHide onHideCallback)
{
    Slot& slot = TheSlot();
    const Presenter presenter = BuyIapPresenter().Get();
    // Both checks happen before the guard is built, so an early return leaves the slot and the
    // game screen as they were.
    if (slot.taken) {
        WinUtils::Log::Logger::InfoT(TAG, "A pack screen is already up; not shown for {0}", callerId);
        co_return;
    }
    if (!presenter && !slot.factory) {
        WinUtils::Log::Logger::WarnT(TAG, "No pack logic; not shown for {0}", callerId);
        co_return;
    }
    ScreenRequest request(!dontLeaveGameState);
    // The presenter takes priority, and with it set no factory is needed; the game screen is left
    // before the presenter is awaited.
    if (presenter) {
        request.LeaveGameScreen();
        co_await presenter(callerId, slideIn, std::move(onHideCallback));
        co_return;
    }
    auto screen = std::make_shared<BuyIapControl>(std::move(callerId), *slot.factory);
    // Stored before the show is awaited so CloseIapScreen can reach the screen while it is up; the
    // guard's destructor clears it afterwards.
    slot.screen = screen;
    request.LeaveGameScreen();
    // Set after construction but before the popup calls ShowAsync, which reads them.
    screen->m_slideIn = slideIn;
    screen->m_onHideCallback = std::move(onHideCallback);
    co_await ShowScreen(std::move(screen));
}

QCoro::Task<> BuyIapControl::ShowScreen(std::shared_ptr<BuyIapControl> screen)
{
    // The screen takes the back key itself, only while it is the top modal view.
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(std::move(screen), 0, false);
}

void BuyIapControl::CloseIapScreen()
{
    if (const auto screen = TheSlot().screen.lock())
        screen->RaiseFinished();
}

void BuyIapControl::SetPresenter(Presenter presenter) { BuyIapPresenter().Set(std::move(presenter)); }

QQuickItem* BuyIapControl::ButtonPanel() const { return GetElement<QQuickItem>("_buttonsPanel"); }

void BuyIapControl::UpdateBalance(std::int32_t balance)
{
    auto* header = GetElement<UI::NinePatchButton>("HeaderStatus");
    Element::SetFlowDirection(header, Localization::FlowDirection());
    // Uses the localized text, one space, then the balance as NumberFormatter renders it. Flow
    // direction is applied again on each update.
    m_headerText = Runtime::Format("{0} {1}", m_localizedYouHaveText, Utils::NumberFormatter::Format(balance));
    header->SetText(m_headerText);
}

bool BuyIapControl::ShowNoItemsMessage() const
{
    return Element::GetVisibility(GetElement<QQuickItem>("NoItemsMessage")) == Visibility::Visible;
}

void BuyIapControl::SetShowNoItemsMessage(bool show)
{
    Element::SetVisibility(GetElement<QQuickItem>("NoItemsMessage"), show ? Visibility::Visible : Visibility::Collapsed);
}

void BuyIapControl::ClearButtonPanel() { Element::ClearChildren(ButtonPanel()); }

void BuyIapControl::Close() { RaiseFinished(); }

void BuyIapControl::CloseButtonPressed()
{
    // A re-entrancy guard: a press while the last one is being handled does nothing.
    if (m_buttonPressed)
        return;
    m_buttonPressed = true;
    RaiseFinished();
    m_buttonPressed = false;
}

void BuyIapControl::OnBackButtonPressed(bool& cancel)
{
    // Ignored unless this screen is the top popup. The handler disconnects first, so only the
    // first press is consumed, and cancel keeps the press from going further.
    if (Navigation::NavigationManager::RootPopup() != this)
        return;
    m_backConnection.disconnect();
    cancel = true;
    RaiseFinished();
}

void BuyIapControl::RaiseFinished() { Finished(); }

QCoro::Task<bool> BuyIapControl::ShowAsync()
{
    // m_hidden starts true, so only the first show of a hidden screen connects the back key and
    // close signal and calls OnShow.
    if (!m_hidden)
        co_return true;
    m_backConnection = Navigation::NavigationManager::BackPressed.connect([this](bool& cancel) { OnBackButtonPressed(cancel); });
    if (m_buyLogic) {
        m_closeViewConnection = m_buyLogic->CloseView().connect([this] { RaiseFinished(); });
        m_buyLogic->OnShow();
    }
    if (m_slideIn) {
        // Slides up from 900 units below its place over 300 ms; without slideIn it fades from
        // fully transparent to fully opaque over 100 ms.
        AnimationHelper::CreateTranslateAnimation(this, 0, SlideDistance, 0, 0, SlideMilliseconds, EasingFunction::SineEaseIn,
                                                  EasingFunction::Linear, true, true);
    } else {
        AnimationHelper::CreateOpacityAnimation(this, 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseInOut);
    }
    m_hidden = false;
    co_return true;
}

QCoro::Task<bool> BuyIapControl::HideAsync()
{
    // The back key is disconnected even when the screen is already hidden; everything else runs
    // only on the first hide of a shown screen.
    m_backConnection.disconnect();
    if (m_hidden)
        co_return true;
    m_closeViewConnection.disconnect();
    if (m_buyLogic)
        m_buyLogic->OnHide();
    // The logic and the caller's callback run before the leaving animation starts, not after it.
    if (m_onHideCallback)
        m_onHideCallback();
    if (m_slideIn) {
        AnimationHelper::CreateTranslateAnimation(this, 0, 0, 0, SlideDistance, SlideMilliseconds, EasingFunction::SineEaseIn,
                                                  EasingFunction::Linear, true, true);
        // Waits out the animation's own length, so the hide completes and m_hidden is set only
        // once the screen is gone.
        co_await Runtime::Delay(std::chrono::milliseconds(SlideMilliseconds));
    } else {
        AnimationHelper::CreateOpacityAnimation(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseInOut);
        co_await Runtime::Delay(std::chrono::milliseconds(FadeMilliseconds));
    }
    m_hidden = true;
    co_return true;
}

} // namespace Veltrix::XAML
