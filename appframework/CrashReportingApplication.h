#pragma once

#include <QGuiApplication>

namespace Veltrix::Core {

// The app's application object: an exception thrown by the handler of an event (it must
// never unwind through Qt's event loop) ends in the crash report instead.
class CrashReportingApplication : public QGuiApplication {
public:
    CrashReportingApplication(int& argc, char** argv);

    // The receiver's thread.
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace Veltrix::Core
