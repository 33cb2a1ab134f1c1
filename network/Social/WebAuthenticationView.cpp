/*
 * Shows the login page as a modal view and turns whichever comes first into one call of the
 * Finished callback: a navigation to the callback address, the close button, the view's dismissal,
 * the app closing, or the view's destruction. Open builds the view, shows it and starts the
 * navigation, and the constructor wires each of these ways out to Finish. Finish clears m_finished
 * before doing anything else, so every later way out does nothing.
 */
#include "network/Social/WebAuthenticationView.h"

#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "network/Web/ImageButton.h"
#include "network/Web/WebViewControl.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"

#include <QUrl>

namespace Veltrix::Gleamnet::Social {

using Navigation::NavigationManager;
using WinUtils::Log::Logger;

namespace {

constexpr std::string_view Tag = "WebAuthenticationView";

} // namespace

WebAuthenticationView::WebAuthenticationView(std::unique_ptr<XAML::IPageWebView> webView, std::string callbackUri, Finished finished,
                                             QQuickItem* parent)
    : UserControl(parent), m_callbackUri(std::move(callbackUri)), m_finished(std::move(finished))
{
    Runtime::Xaml::QmlTypes::RegisterControl<Web::ImageButton>("GleamnetImageButton");
    InitializeComponent("ms-appx:///Veltrix.Gleamnet/Social/WebAuthenticationView.xaml");
    m_webControl = std::make_shared<Web::WebViewControl>(std::move(webView));
    // Index 0 puts the web control first among LayoutRoot's children.
    Runtime::Xaml::Element::InsertChild(GetElement<QQuickItem>("LayoutRoot"), 0, m_webControl);
    auto* close = GetElement<Web::ImageButton>("CloseBtn");
    close->SetSource(std::string(CloseButtonUri));
    m_connections.emplace_back(close->Click.connect([this](Web::ImageButton&) { ClosePressed(); }));
    // Cancelling this navigation means the callback address, and the token it carries, is never
    // requested; the address goes to Finish instead.
    m_connections.emplace_back(m_webControl->NavigationStarting.connect([this](const std::string& uri, bool& cancel) {
        if (!IsCallback(uri, m_callbackUri))
            return;
        cancel = true;
        Finish(uri);
    }));
    // The navigation manager raises this dismissal for every view, so only a dismissal of this
    // view ends this login.
    m_connections.emplace_back(NavigationManager::ModalViewDismissed.connect([this](QQuickItem* view) {
        if (view == this)
            Finish(std::nullopt);
    }));
    // The app closing ends the login before anything else hears of it: the thread waiting
    // for the page would otherwise keep the pool, and so the app, from ending.
    m_connections.emplace_back(NavigationManager::ApplicationClosing.Connect([this] { Finish(std::nullopt); }, boost::signals2::at_front));
}

WebAuthenticationView::~WebAuthenticationView()
{
    // A view dropped before it finished (the app closing) still answers its waiter.
    if (m_finished)
        m_finished(std::nullopt);
}

std::shared_ptr<WebAuthenticationView> WebAuthenticationView::Open(const std::string& startUri, std::string callbackUri,
                                                                   Finished finished, std::unique_ptr<XAML::IPageWebView> webView)
{
    if (!webView) {
        Logger::ErrorT(Tag, "No web view: the login page cannot be shown");
        finished(std::nullopt);
        return nullptr;
    }
    auto view = std::make_shared<WebAuthenticationView>(std::move(webView), std::move(callbackUri), std::move(finished));
    // The app's close, begun before the view was made, has answered it already: no page shows.
    if (!view->m_finished)
        return nullptr;
    NavigationManager::ShowAsModal(view);
    // ShowAsModal reports no failure, so the view not being the top popup afterwards is the sign
    // that it could not be shown.
    if (NavigationManager::RootPopup() != view.get()) {
        Logger::ErrorT(Tag, "No page to show the login page on");
        view->Finish(std::nullopt);
        return nullptr;
    }
    view->WebControl().WebView()->Navigate(startUri);
    return view;
}

bool WebAuthenticationView::IsCallback(const std::string& uri, const std::string& callbackUri)
{
    const QUrl target(QString::fromStdString(uri));
    const QUrl callback(QString::fromStdString(callbackUri));
    if (!target.isValid() || !callback.isValid() || target.scheme().compare(callback.scheme(), Qt::CaseInsensitive) != 0
        || target.host().compare(callback.host(), Qt::CaseInsensitive) != 0 || target.port() != callback.port())
        return false;
    const QString path = target.path();
    const QString expected = callback.path();
    // The query and fragment are ignored. With the callback path /cb, the paths /cb and /cb/done
    // match but /cbx does not. The call to path.at stays in range because this branch is reached
    // only when the path is longer than the expected one.
    return path == expected || (path.startsWith(expected) && (expected.endsWith('/') || path.at(expected.size()) == '/'));
}

void WebAuthenticationView::ClosePressed() { Finish(std::nullopt); }

void WebAuthenticationView::Finish(std::optional<std::string> callbackAddress)
{
    if (!m_finished)
        return;
    // m_finished is cleared before the view is hidden because hiding may raise ModalViewDismissed.
    // That signal re-enters Finish, which now returns at once, and the destructor no longer
    // answers a second time.
    const Finished finished = std::exchange(m_finished, nullptr);
    // Only whether an address arrived is logged, never the address itself.
    Logger::InfoT(Tag, callbackAddress ? "Login page reached its callback" : "Login page closed without a login");
    NavigationManager::HideModalUserControl(this, true);
    finished(std::move(callbackAddress));
}

} // namespace Veltrix::Gleamnet::Social
