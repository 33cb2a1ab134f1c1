/*
 * Shows a link-share dialog built from markup, with a share button that hands a link to the system
 * share sheet and a close button that ends the dialog. The constructor loads the markup, localizes
 * and themes the texts and buttons, and wires the two presses. A share press runs
 * ShareLinkButtonPressed as a logged task, and a close press calls CloseButtonPressed. Both go
 * through TryPress, which guards one flag under a mutex. A share gives the flag back when it ends;
 * close keeps it, so nothing runs after close. Services holds the outside calls so they can be
 * replaced, and Default wires the app's own.
 */
#include "recording/XAML/ShareLinkDialog.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "Parlora/Veltrix/XAML/PopupNotification.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/RunLogged.h"
#include "recording/Sharing/SharingHelper.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <QPointer>

namespace Veltrix::XAML {

using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using UI::Themes::UITheme;

// The app's calls: the connectivity check, a notification shown until closed, and the platform
// share helper. Each is a separate lambda, so a test's Services can swap any one of them.
ShareLinkDialog::Services ShareLinkDialog::Services::Default()
{
    Services services;
    services.isOnline = [] { return Utils::CommonUtils::IsInternetConnectionAvailable(); };
    services.notify = [](std::string text) { return PopupNotification::ShowUntilClosed(std::move(text), -1); };
    services.shareLink = [](std::optional<std::string> link, std::optional<std::string> title, std::optional<std::string> message) {
        return Sharing::SharingHelper::ShareLink(std::move(link), std::move(title), std::move(message));
    };
    return services;
}

// Delegates to the services constructor with the app's defaults.
ShareLinkDialog::ShareLinkDialog(QQuickItem* parent) : ShareLinkDialog(Services::Default(), parent) {}

ShareLinkDialog::ShareLinkDialog(Services services, QQuickItem* parent) : UserControl(parent), m_services(std::move(services))
{
    // The two registrations come before the markup loads, so the element types it names are known
    // at that point.
    Runtime::AssertUiThread();
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchButton>("NinePatchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/ShareLinkDialog.xaml");
    // Both text blocks take the UI language's flow direction, so right-to-left languages lay them
    // out that way.
    const auto flow = LocalizationManager::FlowDirection();
    auto* notification = GetElement<Runtime::Xaml::TextBlock>("NotificationTextElement");
    auto* shareLinkText = GetElement<Runtime::Xaml::TextBlock>("ShareLinkTextElement");
    Element::SetFlowDirection(notification, flow);
    Element::SetFlowDirection(shareLinkText, flow);
    shareLinkText->SetText(QString::fromStdString(LocalizationManager::RecorderMenuShareLink()));
    auto* share = GetElement<UI::NinePatchButton>("ShareLinkButton");
    share->SetText(LocalizationManager::Share());

    const auto& theme = UITheme::Values();
    UITheme::AssignImageSource(GetElement<QQuickItem>("BackgroundImage"), theme.DefaultFullScreenDialogBackgroundUri);
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    // The built-in image is set first and the theme's URI is assigned over it afterwards.
    close->SetSource("ms-appx:///Assets/UI/close_button.png");
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    share->SetSource("ms-appx:///Assets/UI/button_background.9.png");
    UITheme::AssignSource(share, theme.DefaultButtonBackgroundUri);
    UITheme::AssignFont(share, theme.PopupButtonFont);
    UITheme::AssignForegroundColor(share, theme.DefaultButtonTextColor);
    for (auto* text : {notification, shareLinkText}) {
        UITheme::AssignFont(text, theme.PopupFont);
        UITheme::AssignForegroundColor(text, theme.DefaultTextColor);
    }

    // Marking the event handled stops it there. The share coroutine is handed to RunLogged with
    // this tag and failure text, so the press never awaits it.
    share->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        Sharing::RunLogged(ShareLinkButtonPressed(), "ShareLinkDialog", "The link was not shared");
    });
    close->Pressed.connect([this](auto*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        CloseButtonPressed();
    });
}

void ShareLinkDialog::SetIconSource(const std::string& uri) { UITheme::AssignImageSource(GetElement<QQuickItem>("IconElement"), uri); }

std::string ShareLinkDialog::NotificationText() const
{
    return GetElement<Runtime::Xaml::TextBlock>("NotificationTextElement")->Text().toStdString();
}

void ShareLinkDialog::SetNotificationText(const std::string& text)
{
    GetElement<Runtime::Xaml::TextBlock>("NotificationTextElement")->SetText(QString::fromStdString(text));
}

// Returns true only when no action holds the flag. A second press during a share, or any press
// after close, gets false.
bool ShareLinkDialog::TryPress()
{
    std::lock_guard lock(m_buttonLock);
    if (m_buttonPressed)
        return false;
    m_buttonPressed = true;
    return true;
}

QCoro::Task<> ShareLinkDialog::ShareLinkButtonPressed()
{
    if (!TryPress())
        co_return;
    // The QPointer turns null if the dialog is destroyed while the share awaits, so Release then
    // leaves the flag alone.
    QPointer<ShareLinkDialog> self(this);
    // Given back however the share ends.
    struct Release {
        QPointer<ShareLinkDialog> dialog;
        ~Release()
        {
            // A destroyed dialog has no flag left to clear.
            if (!dialog)
                return;
            std::lock_guard lock(dialog->m_buttonLock);
            dialog->m_buttonPressed = false;
        }
    } release{self};
    // Offline, the notification is awaited instead of the share, and the flag stays taken until
    // that notification ends.
    if (!m_services.isOnline())
        co_await m_services.notify(LocalizationManager::NoInternetConnection());
    else
        co_await m_services.shareLink(m_sharedUri, m_shareTitle, m_shareMessage);
}

// Takes the flag and never gives it back, so every later share or close press is ignored.
void ShareLinkDialog::CloseButtonPressed()
{
    if (!TryPress())
        return;
    Finished();
}

// Fades opacity from 0 to 1 over FadeMilliseconds (300) with a sine ease. HideAsync runs the same
// fade from 1 to 0.
QCoro::Task<bool> ShareLinkDialog::ShowAsync()
{
    return PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> ShareLinkDialog::HideAsync()
{
    return PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

} // namespace Veltrix::XAML
