#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::XAML {
class IPageWebView;
}

namespace Veltrix::Gleamnet::Web {
class WebViewControl;
}

namespace Veltrix::Gleamnet::Social {

// The login page of the web-authentication broker: the start address in the web page
// control, above the app as a modal view, with a close button. The first navigation to
// the callback address is cancelled, so the page never loads it (nor does any server
// see it), and its full address, token included, ends the login. The close button, the
// back key or the app closing ends it with none. Finished is called once; the view then leaves the screen.
// UI thread only.
class WebAuthenticationView : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr std::string_view CloseButtonUri = "ms-appx:///Assets/UI/close_button.png";
    using Finished = std::function<void(std::optional<std::string> callbackAddress)>;

    WebAuthenticationView(std::unique_ptr<XAML::IPageWebView> webView, std::string callbackUri, Finished finished,
                          QQuickItem* parent = nullptr);
    ~WebAuthenticationView() override;

    // Shows a new view as the top modal view and loads `startUri`; with no web view, nowhere
    // to show it or the app's close begun, finishes at once with none.
    static std::shared_ptr<WebAuthenticationView> Open(const std::string& startUri, std::string callbackUri, Finished finished,
                                                       std::unique_ptr<XAML::IPageWebView> webView);

    Web::WebViewControl& WebControl() const { return *m_webControl; }
    // Whether `uri` is the callback address or below it (same scheme, host, port; path
    // equal or under it).
    static bool IsCallback(const std::string& uri, const std::string& callbackUri);

    void ClosePressed();

private:
    void Finish(std::optional<std::string> callbackAddress);

    std::string m_callbackUri;
    Finished m_finished;
    std::shared_ptr<Web::WebViewControl> m_webControl;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Gleamnet::Social
