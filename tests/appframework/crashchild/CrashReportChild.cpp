// An app whose posted event's handler throws: the crash test runs it and looks at what is
// left on disk. Argument: the app data folder.

#include "appframework/CrashReportingApplication.h"
#include "appframework/CrashReports.h"
#include "runtime/settings/SettingsStore.h"
#include "runtime/storage/StorageRoots.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <stdexcept>

namespace {

class ThrowingReceiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("boom from a posted event");
        return QObject::event(event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Veltrix::Core::CrashReportingApplication app(argc, argv);
    Runtime::StorageRoots::SetAppDataFolder(argv[1]);
    Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open(Runtime::StorageRoots::SettingsFile()));
    Veltrix::Core::CrashReports::InstallHandler();

    ThrowingReceiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    return app.exec();   // not reached: the handler ends the process
}
