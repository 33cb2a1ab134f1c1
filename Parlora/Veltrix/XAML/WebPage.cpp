/*
 * Full-screen popup that hosts an optional web view under a themed title bar with a close button.
 * The constructor subscribes to the view's navigation events, which toggle between showing the
 * page and showing a warning text. SetUri navigates the view, ClosePressed ends the popup, and
 * showing or hiding fades the whole control's opacity.
 */
#include "Parlora/Veltrix/XAML/WebPage.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/XAML/FullScreenPageTheme.h"
#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::TextBlock;
using Runtime::Xaml::Visibility;
using UI::Animations::EasingFunction;

// Delegates to the main constructor with the web view IPageWebView::Create returns.
WebPage::WebPage(QQuickItem* parent) : WebPage(IPageWebView::Create(), parent) {}

WebPage::WebPage(std::unique_ptr<IPageWebView> webView, QQuickItem* parent) : UserControl(parent), m_webView(std::move(webView))
{
    // Registered before InitializeComponent so the markup can create its ImageButton elements.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/WebPage.xaml");
    setOpacity(0);   // until ShowAsync fades it in
    ApplyTheme();
    // A placeholder title until SetTitle is called.
    GetElement<TextBlock>("TitleElement")->SetText(QStringLiteral("[Popup]"));
    SetWarningText(Parlora::Localization::LocalizationManager::NoInternetConnection());
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](UI::ImageButton*, auto&) { ClosePressed(); });
    // Without a web view the no-connection warning is shown at once and no navigation events are
    // wired.
    ShowWarning(!m_webView);
    if (!m_webView)
        return;
    Element::AppendChild(GetElement<QQuickItem>("WebViewElement"), m_webView->Element());
    // Connections are scoped and declared after m_webView, so they disconnect before the web view
    // is destroyed.
    m_connections.emplace_back(m_webView->NavigationStarting.connect([this](const std::string&, bool&) { ShowWarning(false); }));
    // Success hides the warning. Failure picks the text according to connectivity.
    m_connections.emplace_back(m_webView->NavigationCompleted.connect([this](const std::string&, bool isSuccess) {
        if (isSuccess)
            ShowWarning(false);
        else
            ShowLoadFailure();
    }));
}

WebPage::~WebPage() = default;

void WebPage::ApplyTheme()
{
    FullScreenPageTheme::Apply(GetElement<QQuickItem>("BackgroundImage"), GetElement<UI::ImageButton>("CloseButton"),
                               GetElement<TextBlock>("TitleElement"));
}

std::string WebPage::Title() const { return GetElement<TextBlock>("TitleElement")->Text().toStdString(); }

void WebPage::SetTitle(const std::string& title) { GetElement<TextBlock>("TitleElement")->SetText(QString::fromStdString(title)); }

void WebPage::SetUri(std::string uri)
{
    m_uri = std::move(uri);
    // The address is kept even without a web view, but navigation happens only when one exists.
    if (m_webView)
        m_webView->Navigate(m_uri);
}

std::string WebPage::WarningText() const { return GetElement<TextBlock>("WarningElement")->Text().toStdString(); }

bool WebPage::IsWarningShown() const { return Element::GetVisibility(GetElement<QQuickItem>("WarningElement")) == Visibility::Visible; }

void WebPage::ShowWarning(bool show)
{
    // The warning and the web view are always shown opposite each other, so only one of them is
    // visible.
    Element::SetVisibility(GetElement<QQuickItem>("WarningElement"), show ? Visibility::Visible : Visibility::Collapsed);
    if (m_webView)
        Element::SetVisibility(m_webView->Element().get(), show ? Visibility::Collapsed : Visibility::Visible);
}

void WebPage::SetWarningText(const std::string& text)
{
    GetElement<TextBlock>("WarningElement")->SetText(QString::fromStdString(text));
}

// While the device is online, a page that fails to load is the page's or its server's
// doing (a host that does not resolve, a server that is down), not the connection's.
void WebPage::ShowLoadFailure()
{
    using Parlora::Localization::LocalizationManager;
    const bool online = Utils::CommonUtils::IsInternetConnectionAvailable();
    SetWarningText(online ? LocalizationManager::PageNotLoaded() : LocalizationManager::NoInternetConnection());
    ShowWarning(true);
}

void WebPage::ClosePressed() { Finished(); }

// Fades the whole page, not only a background, from 0 to 1 opacity.
QCoro::Task<bool> WebPage::ShowAsync() { return PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseInOut); }

QCoro::Task<bool> WebPage::HideAsync() { return PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseInOut); }

} // namespace Veltrix::XAML
