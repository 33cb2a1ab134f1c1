/*
 * Builds the banner that offers an app update or, when given a message, announces new privacy
 * terms, and runs its life from show to close. The constructor loads the layout, looks up its
 * parts and wires taps, the close button and resizing. ShowAsync slides the banner in and starts
 * the auto-close countdown. Every way out goes through Close, which acts only on its first call,
 * so Finished is raised once. A presenter, when one is set, takes the place of the popup both when
 * the banner is presented and when it closes.
 */
#include "Parlora/Veltrix/XAML/AppUpdateDialog.h"

#include "Parlora/Veltrix/XAML/ScreenPresenter.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Launcher.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>

#include <chrono>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::GridLength;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;

namespace {

// One presenter shared by every dialog, built on first use; it is empty until SetPresenter runs.
ScreenPresenter<void(AppUpdateDialog&, bool)>& AppUpdatePresenter()
{
    static ScreenPresenter<void(AppUpdateDialog&, bool)> presenter;
    return presenter;
}

// Localized strings may hold the two characters backslash and n; each such pair becomes a space,
// so "New\nversion" shows as "New version" on one line.
QString WithSpaces(const std::string& text)
{
    return QString::fromStdString(text).replace(QStringLiteral("\\n"), QStringLiteral(" "));
}

} // namespace

// Read only in the constructor, so changing it affects dialogs built later and leaves existing
// ones as they are.
double AppUpdateDialog::TopOffset = 0;

AppUpdateDialog::AppUpdateDialog(std::string uri, QQuickItem* parent)
    : AppUpdateDialog(std::move(uri), std::nullopt, false, UpdateAutoCloseMs, parent)
{
}

AppUpdateDialog::AppUpdateDialog(std::string uri, std::string message, QQuickItem* parent)
    : AppUpdateDialog(std::move(uri), std::optional<std::string>(std::move(message)), false, NoticeAutoCloseMs, parent)
{
}

// The other two constructors delegate here. A present message alone picks Kind::PrivacyTerms and
// shows the policy grid, so even an empty message gives the notice layout.
AppUpdateDialog::AppUpdateDialog(std::string uri, std::optional<std::string> message, bool showCloseButton,
                                 int autoCloseTimeMs, QQuickItem* parent)
    : UserControl(parent), m_uri(std::move(uri)), m_kind(message ? Kind::PrivacyTerms : Kind::AppUpdate),
      m_autoCloseTimeMs(autoCloseTimeMs)
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    // The layout must be loaded before any GetElement lookup, and the cached pointers must be set
    // before SetTopRowOffset, LocalizeComponent and ApplyStyles use them.
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/AppUpdateDialog.xaml");
    m_rootLayout = GetElement<Runtime::Xaml::Grid>("RootLayout");
    m_mainGrid = GetElement<QQuickItem>("MainGrid");
    m_closeButton = GetElement<UI::ImageButton>("CloseButton");
    m_titleTextBlock = GetElement<Runtime::Xaml::TextBlock>("TitleTextBlock");
    m_buttonTextBlock = GetElement<Runtime::Xaml::TextBlock>("ButtonTextBlock");
    m_messageTextBlock = GetElement<Runtime::Xaml::TextBlock>("MessageTextBlock");
    SetTopRowOffset(TopOffset);
    LocalizeComponent();
    ApplyStyles();
    Element::SetVisibility(m_closeButton, showCloseButton ? Visibility::Visible : Visibility::Collapsed);
    auto* update = GetElement<QQuickItem>("UpdateMessageGrid");
    auto* policy = GetElement<QQuickItem>("PolicyMessageGrid");
    // The message text is set only for the notice; the update layout keeps whatever its grid
    // already shows.
    if (message)
        m_messageTextBlock->SetText(QString::fromStdString(*message));
    Element::SetVisibility(update, message ? Visibility::Collapsed : Visibility::Visible);
    Element::SetVisibility(policy, message ? Visibility::Visible : Visibility::Collapsed);
    // Both grids get the same handler, and only the visible one can be tapped. The press is marked
    // handled before the tap starts.
    for (auto* grid : {update, policy})
        Element::Events(grid).PointerPressed.connect([this](QQuickItem*, auto& e) {
            e.SetHandled(true);
            Runtime::Forget(DialogTap());
        });
    m_closeButton->Pressed.connect([this](UI::ImageButton*, auto&) { CloseButtonPressed(); });
    Element::Events(this).SizeChanged.connect([this](QQuickItem*, auto&) { OnSizeChanged(); });
}

// Reads the current pixel height of the "topRow" row, which the constructor first sets from
// TopOffset.
double AppUpdateDialog::TopRowOffset() const { return m_rootLayout->RowDefinition("topRow").Value; }

void AppUpdateDialog::SetTopRowOffset(double pixels)
{
    m_rootLayout->SetRowDefinition("topRow", GridLength::Pixels(pixels));
}

void AppUpdateDialog::LocalizeComponent()
{
    m_titleTextBlock->SetText(WithSpaces(LocalizationManager::AppUpdateDialogTitle()));
    m_buttonTextBlock->SetText(WithSpaces(LocalizationManager::AppUpdateDialogButton()));
}

void AppUpdateDialog::ApplyStyles()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignSource(m_closeButton, theme.DefaultCloseButtonUri);
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundElement"), theme.AppUpdateDialogBackgroundUri);
    // An empty background address leaves the nine-patch image with nothing to show, so the grid
    // gets a solid colour instead.
    if (theme.AppUpdateDialogBackgroundUri.empty())
        GetElement<Runtime::Xaml::Grid>("MainGrid")->SetBackground(QColor(255, 248, 236));   // no picture: a plain banner
    auto* icon = GetElement<QQuickItem>("IconElement");
    UITheme::AssignImageSource(icon, theme.AppUpdateDialogIconUri);
    if (theme.AppUpdateDialogIconUri.empty())
        Element::SetVisibility(icon, Visibility::Collapsed);   // the title takes the room
    UITheme::AssignImageSource(GetElement<QQuickItem>("ButtonIconElement"), theme.AppUpdateDialogButtonIconUri);
    UITheme::AssignForegroundColor(m_titleTextBlock, theme.AppUpdateDialogTitleTextColor);
    UITheme::AssignForegroundColor(m_messageTextBlock, theme.AppUpdateDialogTitleTextColor);
    UITheme::AssignForegroundColor(m_buttonTextBlock, theme.AppUpdateDialogButtonTextColor);
}

void AppUpdateDialog::OnSizeChanged()
{
    // The "phone" state is chosen when either side falls below the theme's dialog limit; only when
    // both the width and the height reach it is the "desktop" state used.
    GoToState(width() < UITheme::PlatformDialogMaxWidth || height() < UITheme::PlatformDialogMaxHeigh ? "phone" : "desktop",
              true);
}

QCoro::Task<bool> AppUpdateDialog::ShowAsync()
{
    // Moves the main grid 200 pixels up from its place back down to it over SlideInMs. The task
    // returns true at once without waiting for the slide.
    UI::Animations::AnimationHelper::CreateTranslateAnimation(m_mainGrid, 0, -200, 0, 0, SlideInMs);
    // The countdown starts at show time, not at construction, so a dialog that is built but never
    // shown never closes itself.
    Runtime::Forget(AutoCloseAsync());
    co_return true;
}

QCoro::Task<bool> AppUpdateDialog::HideAsync() { co_return true; }

// Counted on the UI thread's clock: a wait there blocks nothing, and Close must run there.
QCoro::Task<> AppUpdateDialog::AutoCloseAsync()
{
    // The delay can outlive the dialog; the guarded pointer becomes null if the object is
    // destroyed during the wait, and Close is then skipped.
    const QPointer<AppUpdateDialog> self(this);
    co_await Runtime::Delay(std::chrono::milliseconds(m_autoCloseTimeMs));
    if (self)
        self->Close();
}

void AppUpdateDialog::Close()
{
    if (m_closed)
        return;
    // The flag is set before the presenter and Finished run, so a Close reached from inside either
    // of them returns at once.
    m_closed = true;
    if (const Presenter presenter = AppUpdatePresenter().Get())
        presenter(*this, false);
    Finished();
}

QCoro::Task<> AppUpdateDialog::DialogTap()
{
    // Blocks a second tap while this one runs. CloseButtonPressed checks the same flag, so the
    // close button does nothing during a tap.
    if (m_buttonPressed)
        co_return;
    m_buttonPressed = true;
    const QPointer<AppUpdateDialog> self(this);
    const std::string uri = m_uri;   // closing may let the page drop the dialog
    Close();
    if (!uri.empty())
        WinUtils::Launcher::LaunchUri(uri);   // the result is of no interest
    // Close and the launch may let the dialog be destroyed; the guard keeps the flag from being
    // written to a dead object.
    if (self)
        m_buttonPressed = false;
}

void AppUpdateDialog::CloseButtonPressed()
{
    if (m_buttonPressed)
        return;
    Close();
}

void AppUpdateDialog::Present(const std::shared_ptr<AppUpdateDialog>& dialog)
{
    // A set presenter takes the dialog in place of the popup, and the popup is not shown at all.
    if (const Presenter presenter = AppUpdatePresenter().Get()) {
        presenter(*dialog, true);
        return;
    }
    Runtime::Forget(Utils::FrameworkElementExtensions::ShowAsPopupAsync(dialog, 0, true));
}

void AppUpdateDialog::SetPresenter(Presenter presenter) { AppUpdatePresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
