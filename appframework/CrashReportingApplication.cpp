/*
 * Routes each exception thrown while Qt delivers an event to the runtime's unhandled-exception
 * report, so none unwinds through the event loop.
 */
#include "appframework/CrashReportingApplication.h"

#include "runtime/threading/UnhandledException.h"

namespace Veltrix::Core {

CrashReportingApplication::CrashReportingApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

bool CrashReportingApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        Runtime::ReportUnhandledException(std::current_exception());
        // Once reported, the event counts as not handled.
        return false;
    }
}

} // namespace Veltrix::Core
