#pragma once

#include <QQuickItem>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Veltrix::XAML {

// The web view of the web and news pages, in the pages' terms, so that their logic can
// be driven by a fake. Pages load only http, https and the package's own pages
// ("ms-appx-web:///..."); any other address is refused before it loads and reported
// through UnsupportedUriSchemeIdentified. Pages get no bridge into the app and no access
// to local files. UI thread only.
class IPageWebView {
public:
    using Factory = std::function<std::unique_ptr<IPageWebView>()>;

    virtual ~IPageWebView() = default;

    // The item that shows the page; the page view places it in its markup.
    virtual std::shared_ptr<QQuickItem> Element() = 0;
    virtual void Navigate(const std::string& uri) = 0;

    // Before a page replaces the shown one (by Navigate or by the page); a handler that
    // sets cancel stops it before anything is requested.
    boost::signals2::signal<void(const std::string& uri, bool& cancel)> NavigationStarting;
    // A page finished loading, or failed to.
    boost::signals2::signal<void(const std::string& uri, bool isSuccess)> NavigationCompleted;
    // An address that is never loaded here (a store, mail or file link); a handler that
    // deals with it sets handled.
    boost::signals2::signal<void(const std::string& uri, bool& handled)> UnsupportedUriSchemeIdentified;

    // Whether pages may load the address: http, https or the package's own pages.
    static bool IsAllowed(const std::string& uri);
    // A new web view: the installed factory's, else the real one once the web engine is
    // set up (WebView::InitializeBeforeApplication; the first one starts the engine), else
    // none (also when the engine cannot start, which is logged).
    static std::unique_ptr<IPageWebView> Create();
    // Whether Create can make a view: a factory is installed, or the web engine is set
    // up and starts (this starts it; a failure is logged). A page made only of a web
    // view asks before it is offered, so it never opens empty.
    static bool CanCreate();
    // Replaces how web views are made (tests); an empty factory restores the default.
    static void SetFactory(Factory factory);
};

} // namespace Veltrix::XAML
