/*
 * Builds the reward pop-up from theme values and runs it to its close. Show makes the pop-up, may
 * start a timer, awaits it as a popup and returns its Result. A tap on Root or on the close button
 * gives Closed, the watch-another button gives ButtonPressed, and the timer sets only
 * m_closedByTimer. Each goes through FireFinishedEvent, guarded by m_closed, which HideAsync also
 * sets, so the first way out wins. ShowAsync and HideAsync keep a shared count of pop-ups on
 * screen that switches game touches off and on.
 */
#include "Parlora/Veltrix/XAML/PopupCurrencyAwarded.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QLocale>

#include <chrono>
#include <utility>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Animations::AnimationHelper;
using UI::Animations::EasingFunction;
using UI::Themes::UITheme;

namespace {

// Popups on screen now. The game's touch reason is one switch, so it goes off with the
// first popup and on again only when the last one has gone. UI thread only.
int& PopupsOnScreen()
{
    static int count = 0;
    return count;
}

} // namespace

PopupCurrencyAwarded::PopupCurrencyAwarded(std::int32_t amount, const std::string& imageUri, LayoutType layout, QQuickItem* parent)
    : UserControl(parent)
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/PopupCurrencyAwarded.xaml");
    const auto& theme = UITheme::Values();
    // An empty imageUri falls back to the theme's default picture.
    const std::string image = imageUri.empty() ? theme.CurrencyAwardDefaultImage : imageUri;
    auto* amountText = GetElement<Runtime::Xaml::TextBlock>("RewardAmount");
    // The amount follows the localization's text direction.
    Element::SetFlowDirection(amountText, Parlora::Localization::LocalizationManager::FlowDirection());
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    auto* watchAnother = GetElement<UI::NinePatchButton>("WatchAnother");
    UITheme::AssignSource(close, theme.ModalViewCloseButtonUri);
    UITheme::AssignMargin(close, theme.ModalViewCloseButtonMargin);
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundImage"), theme.CurrencyAwardBackgroundUri);
    if (!theme.CurrencyAwardBackgroundUri.empty())   // the picture's rounded corners show, not the plain fill's
        GetElement<Runtime::Xaml::Grid>("PopupGrid")->SetBackground(Qt::transparent);
    UITheme::AssignForegroundColor(amountText, theme.DefaultTextColor);
    UITheme::AssignFont(amountText, theme.ExtraBold);
    UITheme::AssignSource(watchAnother, theme.DefaultButtonBackgroundUri);
    UITheme::AssignForegroundColor(watchAnother, theme.DefaultLightTextColor);
    UITheme::AssignFont(watchAnother, theme.ExtraBold);
    UITheme::AssignImageSource(GetElement<QQuickItem>("PackImage"), image);
    watchAnother->SetText(theme.CurrencyRewardWatchAnotherText);
    // See AmountText: with 250 and a format holding {0}, the text gets "+250" in its place.
    amountText->SetText(QString::fromStdString(AmountText(theme.CurrencyRewardFoodAmountText, amount)));
    // The plain layout drops the spinner, the button and its divider and shrinks the panel to 370;
    // SpinnerAndButton keeps the spinner until HideSpinner.
    if (layout == LayoutType::Normal) {
        Element::SetVisibility(watchAnother, Visibility::Collapsed);
        Element::SetVisibility(GetElement<QQuickItem>("LoadingIndicatorViewbox"), Visibility::Collapsed);
        Element::SetVisibility(GetElement<QQuickItem>("DividerLine"), Visibility::Collapsed);
        Element::SetVisibility(GetElement<QQuickItem>("WatchAnotherGrid"), Visibility::Collapsed);
        GetElement<QQuickItem>("PopupGrid")->setHeight(370);
    }
    // A tap on Root and the close button both close it as Closed.
    Element::Events(GetElement<QQuickItem>("Root")).PointerPressed.connect([this](QQuickItem*, auto&) { TapBackgroundGrid(); });
    close->Pressed.connect([this](UI::ImageButton*, auto&) { TapBackgroundGrid(); });
    watchAnother->PressedDown.connect([this](UI::NinePatchButton*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        WatchAnotherPressed();
    });
}

std::string PopupCurrencyAwarded::AmountText(const std::string& format, std::int32_t amount)
{
    // Formatted in the default locale, so 1500 may read "+1,500" or "+1.500"; a format such as
    // "Got {0}" then becomes "Got +1,500", with every {0} replaced.
    const QString value = QStringLiteral("+") + QLocale().toString(amount);
    if (format.empty())
        return value.toStdString();
    return QString::fromStdString(format).replace(QStringLiteral("{0}"), value).toStdString();
}

QCoro::Task<PopupCurrencyAwardedResult> PopupCurrencyAwarded::Show(std::int32_t amount, bool /*isFree*/, std::string imageUri,
                                                                   std::int32_t durationMs, LayoutType layout)
{
    auto popup = std::make_shared<PopupCurrencyAwarded>(amount, imageUri, layout);
    // Zero or a negative duration means no timer; a started timer runs unawaited and ends on its
    // own.
    if (durationMs > 0)
        Runtime::Forget(CloseWhenDue(popup, durationMs));
    // Awaited to the end, after which ClosedBy and Result describe how it ended.
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(popup, 0, true);
    WinUtils::Log::Logger::InfoT("PopupCurrencyAwarded", "The reward pop-up was closed by {0}", popup->ClosedBy());
    co_return popup->Result();
}

QCoro::Task<> PopupCurrencyAwarded::CloseWhenDue(std::weak_ptr<PopupCurrencyAwarded> weak, std::int32_t durationMs)
{
    // The fade-in is added so the pop-up stays fully shown for durationMs: 2000 waits 2300 ms.
    co_await Runtime::Delay(std::chrono::milliseconds(durationMs + FadeMilliseconds));
    // Weak, so a pending timer keeps nothing alive; a pop-up already gone or closed is left alone.
    const auto popup = weak.lock();
    if (!popup || popup->m_closed)
        co_return;
    // m_result is not set here; ClosedBy tells the timer apart only by this flag.
    popup->m_closedByTimer = true;
    popup->FireFinishedEvent();
}

std::string PopupCurrencyAwarded::ClosedBy() const
{
    // ButtonPressed and Closed name their cause; any other result is reported by whether the timer
    // fired.
    switch (m_result) {
    case PopupCurrencyAwardedResult::ButtonPressed:
        return "its button";
    case PopupCurrencyAwardedResult::Closed:
        return "a tap";
    case PopupCurrencyAwardedResult::AutoClosed:
        break;
    }
    // The back key and the page's leaving close it through its host, as AutoClosed too.
    return m_closedByTimer ? "its timer" : "the back key or its page's leaving";
}

std::shared_ptr<PopupCurrencyAwarded> PopupCurrencyAwarded::CreateSpinnerAndButtonPopup(std::int32_t amount,
                                                                                        const std::string& imageUri)
{
    // Returned without being shown; the caller decides when to show it.
    return std::make_shared<PopupCurrencyAwarded>(amount, imageUri, LayoutType::SpinnerAndButton);
}

void PopupCurrencyAwarded::HideSpinner()
{
    // Swaps the spinner for the watch-another button, for the SpinnerAndButton layout.
    Element::SetVisibility(GetElement<QQuickItem>("LoadingIndicatorViewbox"), Visibility::Collapsed);
    Element::SetVisibility(GetElement<QQuickItem>("WatchAnother"), Visibility::Visible);
}

void PopupCurrencyAwarded::TapBackgroundGrid()
{
    // A pop-up already closed keeps its first result.
    if (m_closed)
        return;
    m_result = PopupCurrencyAwardedResult::Closed;
    FireFinishedEvent();
}

void PopupCurrencyAwarded::WatchAnotherPressed()
{
    if (m_closed)
        return;
    m_result = PopupCurrencyAwardedResult::ButtonPressed;
    FireFinishedEvent();
}

void PopupCurrencyAwarded::FireFinishedEvent()
{
    if (m_closed)
        return;
    m_closed = true;   // UI thread only: the first of timer, tap and button wins
    Finished();
}

PopupCurrencyAwarded::~PopupCurrencyAwarded()
{
    // Destroyed while counted (its page's modal views dropped as a whole, or the app
    // ending): only the count is mended; the app's touch switch may be gone already.
    if (m_holdsTouches)
        --PopupsOnScreen();
}

QCoro::Task<bool> PopupCurrencyAwarded::ShowAsync()
{
    // std::exchange counts each pop-up once however often ShowAsync runs; the post-increment stops
    // touches only when the count was 0, so a second pop-up (1 to 2) changes nothing.
    if (!std::exchange(m_holdsTouches, true) && PopupsOnScreen()++ == 0)
        UI::GameScreenHost::StopTouchProcessing(TouchReason);
    AnimationHelper::CreateOpacityAnimation(this, 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
    co_return true;
}

QCoro::Task<bool> PopupCurrencyAwarded::HideAsync()
{
    m_closed = true;   // whatever closed it (the back key, too), a later timer or tap changes nothing
    AnimationHelper::CreateOpacityAnimation(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
    // Touches come back only after the fade-out has run its full length.
    co_await Runtime::Delay(std::chrono::milliseconds(FadeMilliseconds));
    // With two pop-ups up, hiding one takes the count from 2 to 1 and leaves touches off; hiding
    // the second, 1 to 0, turns them on.
    if (std::exchange(m_holdsTouches, false) && --PopupsOnScreen() == 0)
        UI::GameScreenHost::StartTouchProcessing(TouchReason);
    co_return true;
}

} // namespace Veltrix::XAML
