// A bare Qt Quick window: a few lines of QML and nothing else. bench/app_startup.sh
// starts it beside the app in the same run, so that the app's start-up time, idle CPU
// and memory read as ratios to what Qt Quick itself costs on the machine.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window {
    title: "Bare window"
    width: 480; height: 720
    color: "black"
    visible: true
    Text { anchors.centerIn: parent; color: "white"; text: "Bare window" }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    return application.exec();
}
