// A program that leaks on purpose where LeakSanitizer must see it, for the suite's tests of
// tests/lsan.supp and of the web engine's leak filter (tests/sanitizers/CMakeLists.txt).
// Arguments: "component" loads a component whose library constructor leaks, by class name
// as the app loads its components; "web-engine" shows a page in the app's web view, whose
// engine starts as the app's does (WebView::StartEngine, from the first view), and leaks in
// the view's NavigationCompleted handler, which the engine's finished load calls. Either
// then ends normally, and the leak check at exit fails it. "engine-filter" starts the
// engine as the app does and prints how many allocation hooks the process then holds: the
// engine's leak filter is the only one, installed when leaks are checked.

#include "runtime/activation/Activator.h"
#include "runtime/xaml/web/WebView.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace {

using Runtime::Xaml::WebView;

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

// Shows one page in a window through the app's web view and returns once it has loaded (or
// failed to), its handler having leaked.
int ShowPageWithLeakingHandler(int argc, char** argv)
{
    WebView::InitializeBeforeApplication();
    QGuiApplication app(argc, argv);
    bool loaded = false;
    QQuickWindow window;
    window.resize(200, 100);
    const auto view = std::make_shared<WebView>();
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    view->NavigationCompleted.connect([&loaded](WebView&, const Runtime::Xaml::WebViewNavigationCompletedEventArgs& e) {
        PlantedCallbackLeak();
        loaded = e.IsSuccess;
        QCoreApplication::quit();
    });
    window.show();
    view->Navigate(QUrl(QStringLiteral("data:text/html,<p>probe</p>")));
    app.exec();
    if (!loaded)
        std::cerr << "The web view did not load its page.\n";
    return loaded ? 0 : 1;
}

void NoAllocationHook(const volatile void*, std::size_t) {}
void NoFreeHook(const volatile void*) {}

int CountAllocationHooks(int argc, char** argv)
{
    WebView::InitializeBeforeApplication();
    QGuiApplication app(argc, argv);
    WebView::StartEngine();
    // The run time fills its hook slots in turn and answers how many are installed, this
    // one included.
    const int installed = __sanitizer_install_malloc_and_free_hooks(NoAllocationHook, NoFreeHook);
    if (installed == 0) {
        std::cerr << "No slot left for an allocation hook.\n";
        return 1;
    }
    std::cout << "allocation hooks before the probe's: " << installed - 1 << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (what == "component")
        return LoadLeakingComponent();
    if (what == "web-engine")
        return ShowPageWithLeakingHandler(argc, argv);
    if (what == "engine-filter")
        return CountAllocationHooks(argc, argv);
    std::cerr << "Usage: " << argv[0] << " component|web-engine|engine-filter\n";
    return 2;
}
