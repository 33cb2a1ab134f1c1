#pragma once

#include "Parlora/Veltrix/XAML/IPageWebView.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace Runtime::Xaml {
class WebView;
}

namespace Veltrix::XAML {

// The pages' web view over the runtime's web view: refuses every address IsAllowed
// refuses, whether asked for by code or by the page, and takes the script bridge away
// from the pages. UI thread only.
class PageWebView final : public IPageWebView {
public:
    PageWebView();
    ~PageWebView() override;

    std::shared_ptr<QQuickItem> Element() override;
    void Navigate(const std::string& uri) override;

private:
    void Refuse(const std::string& uri);

    std::shared_ptr<Runtime::Xaml::WebView> m_view;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::XAML
