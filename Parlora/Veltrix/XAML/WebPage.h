#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Veltrix::XAML {

class IPageWebView;

// A web page under a title, full screen, with a close button (the info menu's store and
// website pages). A page that fails to load gives way to a notice: that the page could
// not be loaded while the device is online, else the no-connection notice. Without a web
// view it shows the no-connection notice at once. UI thread only.
class WebPage : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;

    // The web view IPageWebView::Create makes.
    explicit WebPage(QQuickItem* parent = nullptr);
    WebPage(std::unique_ptr<IPageWebView> webView, QQuickItem* parent = nullptr);
    ~WebPage() override;

    std::string Title() const;
    void SetTitle(const std::string& title);
    const std::string& Uri() const { return m_uri; }
    void SetUri(std::string uri);
    bool IsWarningShown() const;
    std::string WarningText() const;

    void ClosePressed();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void ApplyTheme();
    void ShowWarning(bool show);
    void ShowLoadFailure();
    void SetWarningText(const std::string& text);

    std::string m_uri;
    std::unique_ptr<IPageWebView> m_webView;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::XAML
