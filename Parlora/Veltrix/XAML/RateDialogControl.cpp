/*
 * Asks once for a store rating. Calls through ShowRateAsync queue on a one-slot semaphore, so only
 * one of them runs at a time. A stored rating of 0 or more means the dialog was already shown.
 * With no store address, no connection, or in child mode, nothing is shown and nothing is stored.
 * The first press on any of the three buttons ends the dialog, and "Rate it" opens the store page
 * first. After the dialog closes, its rating and comment go to isolated storage. ShowAsync and
 * HideAsync fade only the popup background.
 */
#include "Parlora/Veltrix/XAML/RateDialogControl.h"

#include "Parlora/Veltrix/XAML/PopupFade.h"

#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/tasks/AsyncSemaphore.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <optional>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using UI::Themes::UITheme;

namespace {

// Made on each use: the settings store they read may be replaced (tests, a data reset).
using RatingProperty = WinUtils::Storage::IsolatedStorageProperty<std::int32_t>;
using CommentProperty = WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>>;
// A rating never stored reads as -1, which ShowRateAsync and DidRate treat as not yet shown.
RatingProperty StoredRating() { return RatingProperty(RateDialogControl::RatingKey, -1); }
CommentProperty StoredComment() { return CommentProperty(RateDialogControl::CommentKey, std::nullopt); }

Runtime::AsyncSemaphore& RateSemaphore()
{
    static Runtime::AsyncSemaphore semaphore;   // one slot
    return semaphore;
}

// Gives the slot back however the call ends.
struct SlotRelease {
    ~SlotRelease() { RateSemaphore().Release(); }
};

} // namespace

RateDialogControl::RateDialogControl(QQuickItem* parent)
    : UserControl(parent)
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/RateDialogControl.xaml");
    m_popupBackground = GetElement<QQuickItem>("PopupBackground");
    m_rateTitle = GetElement<Runtime::Xaml::TextBlock>("RateTitleElement");
    ApplyStyles();
    GetElement<UI::NinePatchButton>("ButtonRateIt")->Pressed.connect([this](auto*, auto&) { RateItPressed(); });
    GetElement<UI::NinePatchButton>("ButtonNotNow")->Pressed.connect([this](auto*, auto&) { NotNowPressed(); });
    GetElement<UI::NinePatchButton>("ButtonDontLike")->Pressed.connect([this](auto*, auto&) { NotNowPressed(); });
    Element::Events(this).SizeChanged.connect([this](QQuickItem*, auto&) { OnSizeChanged(); });
    LocalizeComponent();
}

QCoro::Task<std::int32_t> RateDialogControl::ShowRateAsync()
{
    co_await RateSemaphore().WaitAsync();
    // Built just after the slot is taken, so nothing is released that was not acquired.
    const SlotRelease release;
    const std::int32_t stored = StoredRating().Value();
    // Rating() is m_rating + 1, and nothing here assigns m_rating, so a shown dialog stores 0,
    // which this check counts as already asked.
    if (stored >= 0)
        co_return stored;
    // Without the app's store page "Rate it" could open nothing: the question is not
    // asked, and nothing is stored, so it comes once the page is configured.
    if (Core::ServiceSettings::Get(StoreUrlKey).empty() || !Utils::CommonUtils::IsInternetConnectionAvailable()
        || Parlora::ParloraApplicationSettings::IsChildMode())
        co_return -1;
    auto dialog = std::make_shared<RateDialogControl>();
    // Both values are stored after this await whichever button ended the dialog, so the next call
    // returns early.
    co_await Utils::FrameworkElementExtensions::ShowAsPopupAsync(dialog, 0, true);
    StoredRating().SetValue(dialog->Rating());
    // An empty comment is stored as a present empty string; nullopt is only the never-stored
    // default.
    StoredComment().SetValue(dialog->RatingComment());
    co_return dialog->Rating();
}

bool RateDialogControl::DidRate() { return StoredRating().Value() >= 0; }

void RateDialogControl::LocalizeComponent()
{
    const auto& theme = UITheme::Values();
    // Each literal backslash-n pair is dropped, not turned into a line break, so the title is one
    // run of text.
    m_rateTitle->SetText(QString::fromStdString(theme.RateTitle).remove(QStringLiteral("\\n")));
    Element::SetFlowDirection(m_rateTitle, Parlora::Localization::LocalizationManager::FlowDirection());
    GetElement<UI::NinePatchButton>("ButtonRateIt")->SetText(theme.RateItNow);
    GetElement<UI::NinePatchButton>("ButtonNotNow")->SetText(theme.RateNotNow);
    GetElement<UI::NinePatchButton>("ButtonDontLike")->SetText(theme.RateDontLike);
}

void RateDialogControl::ApplyStyles()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundImage"), theme.DefaultModalViewBackgroundUri);
    // Without a background picture the body falls back to a fixed colour.
    if (theme.DefaultModalViewBackgroundUri.empty())
        GetElement<Runtime::Xaml::Grid>("PopupMain")->SetBackground(QColor(255, 248, 236));   // a plain body
    UITheme::AssignForegroundColor(m_rateTitle, theme.DefaultTitleTextColor);
    UITheme::AssignFont(m_rateTitle, theme.SemiBold);
    auto* rateIt = GetElement<UI::NinePatchButton>("ButtonRateIt");
    UITheme::AssignSource(rateIt, theme.DefaultButtonBackgroundUri);
    // The two declining buttons share the alternative background; all three then get the same font
    // and text colour.
    for (const char* name : {"ButtonNotNow", "ButtonDontLike"})
        UITheme::AssignSource(GetElement<UI::NinePatchButton>(name), theme.AlternativeButtonBackgroundUri);
    for (const char* name : {"ButtonRateIt", "ButtonNotNow", "ButtonDontLike"}) {
        auto* button = GetElement<UI::NinePatchButton>(name);
        UITheme::AssignFont(button, theme.ExtraBold);
        UITheme::AssignForegroundColor(button, theme.DefaultButtonTextColor);
    }
}

void RateDialogControl::OnSizeChanged()
{
    // Same limits as ProgressView::DeviceTypeFor but without the phone check, so only the size
    // decides.
    GoToState(width() < UITheme::PlatformDialogMaxWidth || height() < UITheme::PlatformDialogMaxHeigh ? "phone" : "desktop",
              true);
}

bool RateDialogControl::TakePress()
{
    // Any later press, on any of the three buttons, is ignored.
    if (m_buttonPressed)
        return false;
    m_buttonPressed = true;   // for good: the dialog answers once
    return true;
}

void RateDialogControl::RateItPressed()
{
    if (!TakePress())
        return;
    // Read again at press time; with an empty address the dialog just closes.
    const std::string store = Core::ServiceSettings::Get(StoreUrlKey);
    if (!store.empty())
        WinUtils::Launcher::LaunchUri(store);   // the result is of no interest
    // Raised whether or not the launch succeeded.
    Finished();
}

void RateDialogControl::NotNowPressed()
{
    if (TakePress())
        Finished();
}

QCoro::Task<bool> RateDialogControl::ShowAsync()
{
    // Fades the popup background element, not the whole control.
    return PopupFade::Run(m_popupBackground, 0.0F, 1.0F, FadeMs, UI::Animations::EasingFunction::Linear);
}

QCoro::Task<bool> RateDialogControl::HideAsync()
{
    return PopupFade::Run(m_popupBackground, 1.0F, 0.0F, FadeMs, UI::Animations::EasingFunction::Linear);
}

} // namespace Veltrix::XAML
