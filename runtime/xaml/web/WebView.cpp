#include "runtime/xaml/web/WebView.h"

#include "runtime/activation/Activator.h"
#include "runtime/xaml/web/IWebEngineHost.h"
#include "runtime/xaml/web/PackageSchemeHandler.h"

#include <QCoreApplication>
#include <QOpenGLContext>

#include <unistd.h>

#include <atomic>
#include <memory>

// The application's shared graphics context, which the web engine's library reads (Qt's
// GUI library exports them for its own modules).
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace Runtime::Xaml {

namespace {

// The view forwards the console lines that the notify script writes, marked with a
// prefix, as its own signal. The web engine's own types stay in the markup: the
// navigation request reaches the code as an object (its url, isMainFrame, accept and
// reject are read by name), a load's outcome as plain values, and user scripts are
// made here. So the program links no part of the web engine, whose library the markup's
// import loads with the first view.
constexpr const char* WebViewQml = R"(import QtQuick
import QtWebEngine
WebEngineView {
    signal scriptNotified(string value)
    signal navigationRequestReceived(QtObject request)
    signal loadSucceeded(url address)
    signal loadFailed(url address, int code, string text)
    // Pages never read the user's files, even a page that came from the package.
    settings.localContentCanAccessFileUrls: false
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceId) => {
        if (message.startsWith("\u0001notify\u0001"))
            scriptNotified(message.substring(8))
    }
    onNavigationRequested: (request) => navigationRequestReceived(request)
    onLoadingChanged: (info) => {
        if (info.status === WebEngineView.LoadSucceededStatus)
            loadSucceeded(info.url)
        else if (info.status === WebEngineView.LoadFailedStatus)
            loadFailed(info.url, info.errorCode, info.errorString)
    }
    function addUserScript(name, source) {
        const script = WebEngine.script()
        script.name = name
        script.sourceCode = source
        script.injectionPoint = WebEngineScript.DocumentCreation
        script.worldId = WebEngineScript.MainWorld
        script.runsOnSubFrames = true
        userScripts.insert(script)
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

std::atomic<bool> webEngineInitialized{false};

// The shared graphics context the web engine's library needs, made for it as the engine
// starts (an application object made with Qt::AA_ShareOpenGLContexts makes one as it
// starts, loading the OpenGL driver before the window shows, for an engine that draws in
// software and may never start). Owned by the application object and gone with it, as the
// one it would have made. UI thread only.
void ShareGraphicsContext()
{
    if (qt_gl_global_share_context())
        return;
    auto context = std::make_unique<QOpenGLContext>();
    context->create();   // an invalid one tells the engine that it has no OpenGL, as it draws in software
    QObject::connect(context.get(), &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    context->setParent(QCoreApplication::instance());
    qt_gl_set_global_share_context(context.release());
}

// The started host, kept for the process (the web engine cannot be stopped). UI thread only.
std::shared_ptr<IWebEngineHost>& StartedHost()
{
    static std::shared_ptr<IWebEngineHost> host;
    return host;
}

} // namespace

void WebView::InitializeBeforeApplication()
{
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Chromium draws in software (no GPU process, no graphics context shared with the
    // window), so the engine can start late, after the window exists.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    // Qt::AA_ShareOpenGLContexts is not set: set before the application object, it makes
    // the application create a shared OpenGL context as it starts, which loads the whole
    // OpenGL driver (with the software scene graph too) before the window shows, for an
    // engine that draws in software and may never start (StartEngine makes that context).
    webEngineInitialized = true;
}

bool WebView::IsInitialized() { return webEngineInitialized; }

void WebView::StartEngine()
{
    if (StartedHost())
        return;
    if (!webEngineInitialized)
        throw InvalidOperationException("The web view needs WebView::InitializeBeforeApplication before the application object.");
    // What the engine's library checks as it loads: a shared graphics context. Made now,
    // it is all the engine needs of the start: the library loads without a warning and
    // without an initialize call of its own.
    ShareGraphicsContext();
    auto host = Activator::Current().Activate<IWebEngineHost>("Runtime.Xaml.WebEngineHost");
    host->Start(PackageSchemeHandler::Scheme, &PackageSchemeHandler::Answer);
    StartedHost() = std::move(host);
}

WebView::WebView(QQuickItem* parent) : QuickControl(parent)
{
    StartEngine();
    Host(WebViewQml);
    connect(Inner(), SIGNAL(navigationRequestReceived(QObject*)), this, SLOT(OnNavigationRequested(QObject*)));
    connect(Inner(), SIGNAL(loadSucceeded(QUrl)), this, SLOT(OnLoadSucceeded(QUrl)));
    connect(Inner(), SIGNAL(loadFailed(QUrl,int,QString)), this, SLOT(OnLoadFailed(QUrl,int,QString)));
    connect(Inner(), SIGNAL(scriptNotified(QString)), this, SLOT(OnScriptNotified(QString)));
    InstallNotifyScript();
}

void WebView::InstallNotifyScript()
{
    QMetaObject::invokeMethod(Inner(), "addUserScript", Q_ARG(QVariant, QStringLiteral("external.notify")),
                              Q_ARG(QVariant, QString::fromLatin1(NotifyScript)));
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
    // Any page can write the script's console line itself: stop listening for it too.
    disconnect(Inner(), SIGNAL(scriptNotified(QString)), this, SLOT(OnScriptNotified(QString)));
}

void WebView::Stop() { QMetaObject::invokeMethod(Inner(), "stop"); }

QUrl WebView::Source() const { return InnerValue("url").toUrl(); }

void WebView::OnNavigationRequested(QObject* request)
{
    const QUrl uri = request->property("url").toUrl();
    const auto decide = [request](bool accept) { QMetaObject::invokeMethod(request, accept ? "accept" : "reject"); };
    if (!IsSupportedScheme(uri)) {
        decide(false);
        RaiseUnsupported(uri);
        return;
    }
    if (!request->property("isMainFrame").toBool()) {
        decide(true);
        return;
    }
    WebViewNavigationStartingEventArgs args{uri, false};
    Raise([this, &args] { NavigationStarting(*this, args); });
    decide(!args.Cancel);
}

void WebView::OnLoadSucceeded(const QUrl& uri)
{
    const WebViewNavigationCompletedEventArgs args{uri, true, 0, {}};
    Raise([this, &args] { NavigationCompleted(*this, args); });
}

void WebView::OnLoadFailed(const QUrl& uri, int errorCode, const QString& errorText)
{
    const WebViewNavigationCompletedEventArgs args{uri, false, errorCode, errorText};
    Raise([this, &args] { NavigationFailed(*this, args); });
    Raise([this, &args] { NavigationCompleted(*this, args); });
}

void WebView::OnScriptNotified(const QString& value)
{
    const WebViewScriptNotifyEventArgs args{Source(), value};
    Raise([this, &args] { ScriptNotify(*this, args); });
}

} // namespace Runtime::Xaml
