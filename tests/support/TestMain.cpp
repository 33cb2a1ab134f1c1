// The main of every test program: a Qt GUI application (offscreen unless told otherwise)
// so that tests can run the UI thread's event loop, then GoogleTest.

#include "tests/support/SanitizerOptions.h"
#include "tests/support/TestRun.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestSupport::ExportSanitizerOptions();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return TestSupport::RunAllTests();
}
