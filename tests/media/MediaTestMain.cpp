// The main of the web view and media tests: the web engine is set up before the
// application object, then GoogleTest runs offscreen.

#include "runtime/xaml/web/WebView.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/support/TestRun.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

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
