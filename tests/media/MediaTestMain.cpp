// The main of the web view and media tests: the web engine is set up before the
// application object, then GoogleTest runs offscreen.

#include "runtime/xaml/web/WebView.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/support/TestRun.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// The web engine's own code, inside Qt's library, frees objects with a sized delete of a
// smaller type, which AddressSanitizer reports as a mismatch. This program hosts that
// engine, so it leaves the check to the other test programs, which run our code without it.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

int main(int argc, char** argv)
{
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // ThreadSanitizer's options and the QProcess children's start (the support library's,
    // which has no AddressSanitizer defaults in that build to clash with the one above).
    TestSupport::ExportSanitizerOptions();
#endif
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    Runtime::Xaml::WebView::InitializeBeforeApplication();
    QGuiApplication app(argc, argv);
    return TestSupport::RunAllTests();
}
