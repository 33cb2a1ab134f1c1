#pragma once

#include "runtime/xaml/QuickControl.h"

#include <QString>
#include <QUrl>
#include <boost/signals2/signal.hpp>

namespace Runtime::Xaml {

struct WebViewNavigationStartingEventArgs {
    QUrl Uri;
    // A handler that sets Cancel stops the navigation before anything is requested.
    bool Cancel = false;
};

struct WebViewNavigationCompletedEventArgs {
    QUrl Uri;
    bool IsSuccess = false;
    // On failure: the HTTP status when the server answered with an error, else the
    // network error's code (negative), and a text for logs.
    int ErrorCode = 0;
    QString ErrorText;
};

struct WebViewUnsupportedUriSchemeIdentifiedEventArgs {
    QUrl Uri;
    bool Handled = false;
};

struct WebViewScriptNotifyEventArgs {
    QUrl CallingUri;
    QString Value;
};

// A web page inside the UI (Qt WebEngine's view). Navigate loads a page; each
// navigation of the main frame, by code or by the page, first raises NavigationStarting
// (which may cancel it), then NavigationCompleted with its outcome; a failed one raises
// NavigationFailed before that. Addresses whose scheme is not http, https, data, about or
// the package's own "ms-appx-web" (PackageSchemeHandler) are never loaded (file addresses
// included), and no page reads local files: they raise UnsupportedUriSchemeIdentified
// (the handler may open them elsewhere). Page scripts call `window.external.notify(text)`
// to raise ScriptNotify. What a handler throws goes to the unhandled-exception handler.
//
// The process must call InitializeBeforeApplication before it creates its application
// object; the web engine itself starts with the first view (StartEngine), from the
// web engine host library (IWebEngineHost). UI thread only.
class WebView : public QuickControl {
    Q_OBJECT

public:
    // Sets up the web engine's options: software drawing and, for a process run as root
    // (containers, CI), Chromium without its sandbox, which refuses to run as root.
    // Call before the application object exists.
    static void InitializeBeforeApplication();
    // Whether InitializeBeforeApplication ran: only then may a WebView be created.
    static bool IsInitialized();
    // Starts the web engine (loads the host library, after making the application's
    // shared graphics context, what the library checks as it loads) unless it runs; the
    // first view calls it. InvalidOperationException before InitializeBeforeApplication; the
    // activation layer's PlatformException when the host library cannot be loaded.
    static void StartEngine();

    explicit WebView(QQuickItem* parent = nullptr);

    void Navigate(const QUrl& uri);
    // Shows the HTML text as a page (its links resolve against no address).
    void NavigateToString(const QString& html);
    void Stop();
    // Takes `window.external.notify` away from the pages shown from now on, so that no page
    // can reach the app (ScriptNotify stays silent).
    void RemovePageBridge();
    QUrl Source() const;
    static bool IsSupportedScheme(const QUrl& uri);

    boost::signals2::signal<void(WebView& sender, WebViewNavigationStartingEventArgs& e)> NavigationStarting;
    boost::signals2::signal<void(WebView& sender, const WebViewNavigationCompletedEventArgs& e)> NavigationCompleted;
    boost::signals2::signal<void(WebView& sender, const WebViewNavigationCompletedEventArgs& e)> NavigationFailed;
    boost::signals2::signal<void(WebView& sender, WebViewUnsupportedUriSchemeIdentifiedEventArgs& e)>
        UnsupportedUriSchemeIdentified;
    boost::signals2::signal<void(WebView& sender, const WebViewScriptNotifyEventArgs& e)> ScriptNotify;

private slots:
    // The web engine's navigation request (accept or reject it before returning).
    void OnNavigationRequested(QObject* request);
    void OnLoadSucceeded(const QUrl& uri);
    void OnLoadFailed(const QUrl& uri, int errorCode, const QString& errorText);
    void OnScriptNotified(const QString& value);

private:
    void InstallNotifyScript();
    bool RaiseUnsupported(const QUrl& uri);
};

} // namespace Runtime::Xaml
