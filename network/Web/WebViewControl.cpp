/*
 * Hosts a page web view inside a container that follows the window's size and relays the web
 * view's navigation events as its own signals. Each navigation is logged with its address stripped
 * of user info, query and fragment. Without a web view only the resize handling is wired, so no
 * navigation events are ever raised.
 */
#include "network/Web/WebViewControl.h"

#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ProgressRing.h"
#include "runtime/xaml/Window.h"

#include <QUrl>

namespace Veltrix::Gleamnet::Web {

using WinUtils::Log::Logger;

WebViewControl::WebViewControl(QQuickItem* parent) : WebViewControl(XAML::IPageWebView::Create(), parent) {}

WebViewControl::WebViewControl(std::unique_ptr<XAML::IPageWebView> webView, QQuickItem* parent)
    : UserControl(parent), m_webView(std::move(webView))
{
    InitializeComponent("ms-appx:///Veltrix.Gleamnet/Web/WebViewControl.xaml");
    m_connections.emplace_back(SizeChanged.connect([this](Control*, auto&) { OnResize(); }));
    if (m_webView)
        ConnectWebView();
    else
        Logger::WarnT(Tag, "No web view: pages cannot be shown");
}

WebViewControl::~WebViewControl() = default;

Runtime::Xaml::ProgressRing* WebViewControl::ProgressRing() const { return GetElement<Runtime::Xaml::ProgressRing>("ProgressRing"); }

void WebViewControl::ConnectWebView()
{
    Runtime::Xaml::Element::AppendChild(GetElement<QQuickItem>("WebViewContainer"), m_webView->Element());
    m_connections.emplace_back(m_webView->NavigationStarting.connect([this](const std::string& uri, bool& cancel) {
        OnNavigationStarting(uri, cancel);
    }));
    m_connections.emplace_back(m_webView->NavigationCompleted.connect([this](const std::string& uri, bool isSuccess) {
        OnNavigationCompleted(uri, isSuccess);
    }));
}

std::string WebViewControl::LoggedUri(const std::string& uri)
{
    const QUrl url(QString::fromStdString(uri));
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toStdString();
}

void WebViewControl::OnResize()
{
    const auto* window = Runtime::Xaml::Window::Current();
    // With no current window, the container keeps its size.
    if (!window)
        return;
    const QSizeF size = window->Size();
    auto* container = GetElement<QQuickItem>("WebViewContainer");
    // WebViewContainerResized is raised only when the size actually changes.
    if (container->size() == size)
        return;
    container->setSize(size);
    WebViewContainerResized(size.width(), size.height());
}

void WebViewControl::OnNavigationStarting(const std::string& uri, bool& cancel)
{
    Logger::DebugT(Tag, "Navigation starting: [Uri:{0}]", LoggedUri(uri));
    // The cancel flag is passed on by reference, so a value set by a subscriber reaches the web
    // view's own handler.
    NavigationStarting(uri, cancel);
}

void WebViewControl::OnNavigationCompleted(const std::string& uri, bool isSuccess)
{
    // The pages' web view gives no error code, only the outcome.
    const char* status = isSuccess ? "Success" : "Failed";
    if (!isSuccess) {
        // A page that does not load is the network's or the server's doing.
        Logger::WarnT(Tag, "A page could not be loaded: {0}", LoggedUri(uri));
        // NavigationFailed is raised before NavigationCompleted, and NavigationCompleted follows
        // for both outcomes.
        NavigationFailed(uri);
    }
    Logger::DebugT(Tag, "Navigation completed: [Status:{0} Uri:{1})", status, LoggedUri(uri));
    // The ring is stopped whether or not the page loaded.
    ProgressRing()->SetActive(false);
    NavigationCompleted(uri, isSuccess);
}

} // namespace Veltrix::Gleamnet::Web
