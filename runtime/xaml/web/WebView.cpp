#include "runtime/xaml/web/WebView.h"

#include "runtime/xaml/web/PackageSchemeHandler.h"

#include <QCoreApplication>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <atomic>

namespace Runtime::Xaml {

namespace {

// The view forwards the console lines that the notify script writes, marked with a
// prefix, as its own signal.
constexpr const char* InnerQml = R"(import QtQuick
import QtWebEngine
WebEngineView {
    signal scriptNotified(string value)
    // Pages never read the user's files, even a page that came from the package.
    settings.localContentCanAccessFileUrls: false
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceId) => {
        if (message.startsWith("\u0001notify\u0001"))
            scriptNotified(message.substring(8))
    }
}
)";

constexpr const char* NotifyScript = R"(
(function () {
    if (!window.external || typeof window.external !== "object")
        window.external = {};
    window.external.notify = function (value) { console.log("\u0001notify\u0001" + String(value)); };
})();
)";

} // namespace

namespace {

std::atomic<bool> webEngineInitialized{false};

} // namespace

void WebView::InitializeBeforeApplication()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    PackageSchemeHandler::RegisterScheme();
    QtWebEngineQuick::initialize();
    webEngineInitialized = true;
}

bool WebView::IsInitialized() { return webEngineInitialized; }

WebView::WebView(QQuickItem* parent) : QuickControl(parent)
{
    PackageSchemeHandler::InstallOnce();
    Host(InnerQml);
    connect(Inner(), SIGNAL(navigationRequested(QWebEngineNavigationRequest*)), this,
            SLOT(OnNavigationRequested(QWebEngineNavigationRequest*)));
    connect(Inner(), SIGNAL(loadingChanged(QWebEngineLoadingInfo)), this, SLOT(OnLoadingChanged(QWebEngineLoadingInfo)));
    connect(Inner(), SIGNAL(scriptNotified(QString)), this, SLOT(OnScriptNotified(QString)));
    InstallNotifyScript();
}

void WebView::InstallNotifyScript()
{
    auto* scripts = qvariant_cast<QObject*>(InnerValue("userScripts"));
    if (!scripts)
        return;
    QWebEngineScript script;
    script.setName(QStringLiteral("external.notify"));
    script.setSourceCode(QString::fromLatin1(NotifyScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
}

bool WebView::IsSupportedScheme(const QUrl& uri)
{
    const QString scheme = uri.scheme().toLower();
    // Pages come from the network; a file address (from a server's data or a page) would
    // show the user's own files, so it is refused like any other scheme.
    return scheme == u"http" || scheme == u"https" || scheme == u"data" || scheme == u"about" ||
           scheme == QLatin1String(PackageSchemeHandler::Scheme);
}

bool WebView::RaiseUnsupported(const QUrl& uri)
{
    WebViewUnsupportedUriSchemeIdentifiedEventArgs args{uri, false};
    Raise([this, &args] { UnsupportedUriSchemeIdentified(*this, args); });
    return args.Handled;
}

void WebView::Navigate(const QUrl& uri)
{
    if (!IsSupportedScheme(uri)) {
        RaiseUnsupported(uri);
        return;
    }
    // The view loads nothing when its address does not change: the same address again
    // is a reload.
    if (uri == Source())
        QMetaObject::invokeMethod(Inner(), "reload");
    else
        SetInner("url", uri);
}

void WebView::NavigateToString(const QString& html)
{
    QMetaObject::invokeMethod(Inner(), "loadHtml", Q_ARG(QString, html), Q_ARG(QUrl, QUrl()));
}

void WebView::RemovePageBridge()
{
    if (auto* scripts = qvariant_cast<QObject*>(InnerValue("userScripts")))
        QMetaObject::invokeMethod(scripts, "clear");
}

void WebView::Stop() { QMetaObject::invokeMethod(Inner(), "stop"); }

QUrl WebView::Source() const { return InnerValue("url").toUrl(); }

void WebView::OnNavigationRequested(QWebEngineNavigationRequest* request)
{
    const QUrl uri = request->url();
    if (!IsSupportedScheme(uri)) {
        request->reject();
        RaiseUnsupported(uri);
        return;
    }
    if (!request->isMainFrame()) {
        request->accept();
        return;
    }
    WebViewNavigationStartingEventArgs args{uri, false};
    Raise([this, &args] { NavigationStarting(*this, args); });
    if (args.Cancel)
        request->reject();
    else
        request->accept();
}

void WebView::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        const WebViewNavigationCompletedEventArgs args{info.url(), true, 0, {}};
        Raise([this, &args] { NavigationCompleted(*this, args); });
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        const WebViewNavigationCompletedEventArgs args{info.url(), false, info.errorCode(), info.errorString()};
        Raise([this, &args] { NavigationFailed(*this, args); });
        Raise([this, &args] { NavigationCompleted(*this, args); });
    }
}

void WebView::OnScriptNotified(const QString& value)
{
    const WebViewScriptNotifyEventArgs args{Source(), value};
    Raise([this, &args] { ScriptNotify(*this, args); });
}

} // namespace Runtime::Xaml
