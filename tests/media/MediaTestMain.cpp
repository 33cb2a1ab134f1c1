// The main of the web view and media tests: the web engine is set up before the
// application object, then GoogleTest runs offscreen.

#include "runtime/xaml/web/WebView.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/support/TestRun.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// The web engine's own code, inside Qt's library, frees objects with a sized delete of a
// smaller type, which AddressSanitizer reports as a mismatch. This program hosts that
// engine, so it leaves that check to the other test programs, which run our code without
// it; every other default of the test programs holds here too.
#if defined(MIMBLET_ASAN_OPTIONS)
extern "C" const char* __asan_default_options()
{
    return MIMBLET_ASAN_OPTIONS ":new_delete_type_mismatch=0";
}
#endif

int main(int argc, char** argv)
{
    // The sanitizers' defaults for the children a test starts (and, under ThreadSanitizer,
    // their start through QProcess).
    TestSupport::ExportSanitizerOptions();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    Runtime::Xaml::WebView::InitializeBeforeApplication();
    QGuiApplication app(argc, argv);
    return TestSupport::RunAllTests();
}
