// The main of the web view and media tests: the web engine is set up before the
// application object, then GoogleTest runs offscreen.

#include "runtime/xaml/web/WebView.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    Runtime::Xaml::WebView::InitializeBeforeApplication();
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
