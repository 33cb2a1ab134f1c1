#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::XAML {

class IPageWebView;

// The news page on screen: the news address in a web view with a close button. It loads
// only the news address itself; the first other address the page tries to open (a link,
// a redirect, a store or mail link) is not loaded but noted as ClickedUri, and the popup
// asks to close. Without a web view it shows only the close button. UI thread only.
class NewsPopup : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;

    NewsPopup(std::string newsUri, std::unique_ptr<IPageWebView> webView, QQuickItem* parent = nullptr);
    ~NewsPopup() override;

    const std::string& NewsUri() const { return m_newsUri; }
    void SetNewsUri(std::string uri);
    // The address the page asked to open; none when the user closed it.
    const std::optional<std::string>& ClickedUri() const { return m_clickedUri; }

    void ClosePressed();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void OnNavigationStarting(const std::string& uri, bool& cancel);
    void OnUnsupportedUriScheme(const std::string& uri, bool& handled);
    void Leave(std::optional<std::string> clickedUri);
    bool IsNewsUri(const std::string& uri) const;

    std::string m_newsUri;
    std::optional<std::string> m_clickedUri;
    bool m_finished = false;
    std::unique_ptr<IPageWebView> m_webView;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::XAML
