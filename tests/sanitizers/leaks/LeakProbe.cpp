// A program that leaks on purpose where LeakSanitizer must see it, for the suite's test of
// tests/lsan.supp (tests/sanitizers/CMakeLists.txt). Arguments: "component" loads a
// component whose library constructor leaks, by class name as the app loads its components;
// "web-engine" shows a page of a scheme whose reader, called by the web engine host's
// request handler, leaks. Either then ends normally, and the leak check at exit fails it.

#include "runtime/activation/Activator.h"
#include "runtime/xaml/web/IWebEngineHost.h"
#include "runtime/xaml/web/WebView.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <iostream>
#include <string>
#include <string_view>

namespace {

using Runtime::Xaml::IWebEngineHost;

// noinline: its name stays a frame of the report's stack.
[[gnu::noinline]] void PlantedCallbackLeak()
{
    auto* planted = new std::string(64, 'w');
    asm volatile("" : : "r"(planted) : "memory");   // the compiler may not drop what nothing frees
}

int LoadLeakingComponent()
{
    auto& activator = Runtime::Activator::Current();
    activator.RegisterClass("Probe.LeakingComponent", "libLeakingComponentProbe.so");
    activator.ActivateInstance("Probe.LeakingComponent");
    return 0;
}

constexpr const char* PageView = R"(import QtQuick
import QtQuick.Window
import QtWebEngine
Window {
    width: 200
    height: 100
    visible: true
    WebEngineView {
        anchors.fill: parent
        url: "leak-probe:/page"
        onLoadingChanged: (info) => {
            if (info.status !== WebEngineView.LoadStartedStatus)
                Qt.quit()
        }
    }
}
)";

// Shows one page of the probe's scheme through the web engine host, as a web view's pages
// of the package are shown, and returns once it has loaded (or failed to).
int ShowPageWithLeakingReader(int argc, char** argv)
{
    Runtime::Xaml::WebView::InitializeBeforeApplication();
    // The shared graphics context that the web engine's library checks for as it loads.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    bool read = false;
    auto host = Runtime::Activator::Current().Activate<IWebEngineHost>("Runtime.Xaml.WebEngineHost");
    host->Start("leak-probe", [&read](const QUrl&) {
        PlantedCallbackLeak();
        read = true;
        return IWebEngineHost::PackageReply{IWebEngineHost::PackageReply::Outcome::Found, "text/html", "<p>probe</p>"};
    });
    QQmlApplicationEngine engine;
    engine.loadData(PageView);
    app.exec();
    if (!read)
        std::cerr << "The web engine never asked for the page.\n";
    return read ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (what == "component")
        return LoadLeakingComponent();
    if (what == "web-engine")
        return ShowPageWithLeakingReader(argc, argv);
    std::cerr << "Usage: " << argv[0] << " component|web-engine\n";
    return 2;
}
