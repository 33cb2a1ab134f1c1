// An app that fails where nobody catches: the crash test runs it and looks at what is left
// on disk. Arguments: the app data folder, then "event" (a posted event's handler throws)
// or "thread" (a thread's function throws, which ends in std::terminate), or "ours" (a
// posted event's handler throws one of the app's own exceptions, which keep their stack).

#include "appframework/CrashReportingApplication.h"
#include "appframework/CrashReports.h"
#include "runtime/Exceptions.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

class ThrowingReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("boom from a posted event");
        if (event->type() == QEvent::User + 1)
            throw Runtime::InvalidOperationException("boom of ours");
        return QObject::event(event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string failure = argv[2];
    Veltrix::Core::CrashReportingApplication app(argc, argv);
    Runtime::StorageRoots::SetAppDataFolder(argv[1]);
    Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
    Veltrix::Core::CrashReports::InstallHandler();

    if (failure == "thread") {
        std::thread([] { throw std::runtime_error("boom from a thread"); }).join();
        return 0;
    }
    ThrowingReceiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(failure == "ours" ? QEvent::Type(QEvent::User + 1) : QEvent::User));
    return app.exec();   // not reached: the handler ends the process
}
