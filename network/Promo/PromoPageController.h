#pragma once

#include "platform/Navigation/PageType.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Navigation {
class Frame;
}

namespace Veltrix::Gleamnet::Promo {

class PromoPage;

// Shows a promotion page (PromoPage) in the window's frame and follows it: once the
// frame shows it, the page's links, close button and leaving are hooked. A link in the
// app's external-link form (PromoLink) is opened outside the app and then closes the
// page; any other link the page follows itself. Closing goes back to
// the page before. Derived controllers name the page, its address and what happens when
// it opens and closes. The page's close button works through the controller, so the
// frame (until the page shows) and the page (while it lives) keep a controller made with
// std::make_shared: its owner may let go of it once the page is opening. UI thread only.
class PromoPageController : public std::enable_shared_from_this<PromoPageController> {
public:
    // What the controller logs, under its tag.
    struct Texts {
        std::string_view tag;
        std::string_view opening;
        std::string_view noUri;
        std::string_view cannotNavigate;
        std::string_view notContentYet;
        std::string_view opened;
        std::string_view clicked;   // "{0}": the address
        std::string_view closing;
        std::string_view notContent;
        std::string_view closed;
    };

    virtual ~PromoPageController();
    PromoPageController(const PromoPageController&) = delete;
    PromoPageController& operator=(const PromoPageController&) = delete;

    // Navigates the window's frame to the page; false (with a warning) without an
    // address, a web view (IPageWebView::CanCreate), a frame or a page to leave.
    bool OpenPage();
    // Goes back from the page when the frame shows it.
    void ClosePage();

    // The link step: true when the address was taken out of the page (opened outside).
    bool OnWebContentClicked(const std::string& uri);

protected:
    PromoPageController(Texts texts, Navigation::PageType pageType);

    // The page's address; none when there is nothing to show.
    virtual std::optional<std::string> PageUri() const = 0;
    virtual void OnPageOpened() {}
    virtual void OnPageClosed() {}

private:
    void OnFrameNavigated(Navigation::Frame& frame);
    void OnPageShown(PromoPage& page);
    void OnPageUnloaded();
    bool IsPage(QQuickItem* item) const;

    Texts m_texts;
    Navigation::PageType m_pageType;
    boost::signals2::scoped_connection m_frameConnection;
    std::vector<boost::signals2::scoped_connection> m_pageConnections;
};

} // namespace Veltrix::Gleamnet::Promo
