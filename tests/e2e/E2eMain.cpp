// The main of the end-to-end test: a private X display for the whole run, then
// GoogleTest. The test program itself needs no window; it only talks to the display.

#include "tests/e2e/VirtualDisplay.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/support/TestRun.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <iostream>

E2E::VirtualDisplay* TheDisplay = nullptr;

int main(int argc, char** argv)
{
    TestSupport::ExportSanitizerOptions();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    if (GTEST_FLAG_GET(list_tests))   // the build lists the suites: no display for that
        return TestSupport::RunAllTests();
    try {
        // Wide enough for the widest window the tests try (2560 x 1080).
        E2E::VirtualDisplay display(2560, 1200);
        TheDisplay = &display;
        const int result = TestSupport::RunAllTests();
        TheDisplay = nullptr;
        return result;
    } catch (const std::exception& e) {
        std::cerr << "The end-to-end test cannot run: " << e.what() << "\n";
        return 1;
    }
}
