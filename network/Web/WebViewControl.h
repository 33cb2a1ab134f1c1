#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::XAML {
class IPageWebView;
}

namespace Runtime::Xaml {
class ProgressRing;
}

namespace Veltrix::Gleamnet::Web {

// A full-screen web page of the network library: the pages' web view (which loads only
// http, https and the package's own pages, with no bridge into the app) kept as large as
// the window, a progress ring shown until the first page has loaded, every navigation
// step logged and forwarded. The hosting page navigates the web view itself; the control
// starts no navigation. Addresses are logged without their query and fragment, which may
// carry tokens. Without a web view (the web engine is not set up) it shows the ring only.
// UI thread only.
class WebViewControl : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr std::string_view Tag = "WebViewControl";

    // The web view IPageWebView::Create makes.
    explicit WebViewControl(QQuickItem* parent = nullptr);
    WebViewControl(std::unique_ptr<XAML::IPageWebView> webView, QQuickItem* parent = nullptr);
    ~WebViewControl() override;

    // The web view, for the hosting page to navigate; null without one.
    XAML::IPageWebView* WebView() const { return m_webView.get(); }
    Runtime::Xaml::ProgressRing* ProgressRing() const;

    // Sizes the web view's container to the window and reports the new size.
    void OnResize();

    boost::signals2::signal<void(double width, double height)> WebViewContainerResized;
    // A handler that sets cancel stops the navigation before anything is requested.
    boost::signals2::signal<void(const std::string& uri, bool& cancel)> NavigationStarting;
    boost::signals2::signal<void(const std::string& uri, bool isSuccess)> NavigationCompleted;
    // Raised before NavigationCompleted for a page that failed to load.
    boost::signals2::signal<void(const std::string& uri)> NavigationFailed;

    // The address as logged: without user, query and fragment.
    static std::string LoggedUri(const std::string& uri);

private:
    void ConnectWebView();
    void OnNavigationStarting(const std::string& uri, bool& cancel);
    void OnNavigationCompleted(const std::string& uri, bool isSuccess);

    std::unique_ptr<XAML::IPageWebView> m_webView;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Gleamnet::Web
