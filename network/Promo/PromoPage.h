#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Gleamnet::Web {
class WebViewControl;
}

namespace Veltrix::Gleamnet::Promo {

// A full-screen promotion page shown in the window's frame (the news page, the grid's
// promotion page): the web page control over the whole page with a close button in its
// corner. The page loads the address it was navigated to with (UriKey); every further
// address the web view is about to open, and every address it refuses to load (a store
// or app link), is first offered to WebContentClicked, and a true answer keeps the web
// view from opening it; a refused address that no answer takes opens nothing, which is
// said at info level. The close button raises Closing; the page does not leave by
// itself. Its web view is made with the page. UI thread only.
class PromoPage : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    // The navigation argument holding the page's address (a std::string).
    static constexpr const char* UriKey = "uri";
    static constexpr std::string_view CloseButtonUri = "ms-appx:///Assets/UI/close_button.png";

    // What the page logs, under its tag.
    struct Texts {
        std::string_view tag;
        std::string_view opening;   // the page was navigated to
        std::string_view closing;   // the page is navigated away from
    };

    ~PromoPage() override;

    Web::WebViewControl& WebControl() const { return *m_webControl; }
    // The address the page was opened with.
    const std::string& Uri() const { return m_uri; }

    // The close button's action.
    void CloseBtn_Click();

    // Asked with each address the web view is about to open; true: the page does not open it.
    boost::signals2::signal<bool(const std::string& uri)> WebContentClicked;
    boost::signals2::signal<void(PromoPage& sender)> Closing;

protected:
    // Loads the markup, places the web page control and navigates it to the address of
    // the navigation that made this page. The derived page registers itself afterwards.
    PromoPage(Texts texts, std::string_view markup);

    // Logs the closing line when the navigation manager leaves this page.
    void OnNavigatedFrom();

private:
    bool AskWebContentClicked(const std::string& uri);

    Texts m_texts;
    std::string m_uri;
    std::shared_ptr<Web::WebViewControl> m_webControl;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Gleamnet::Promo
