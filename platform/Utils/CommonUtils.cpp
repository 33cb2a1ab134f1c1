#include "platform/Utils/CommonUtils.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <exception>
#include <utility>

namespace Veltrix::Utils {

void CommonUtils::RunOnMainThreadAsync(std::function<void()> action)
{
    // A queued call on the application object runs on the thread that owns it, the UI
    // thread, from its event loop. Exceptions must not unwind through Qt's event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [action = std::move(action)] {
            try {
                action();
            } catch (const std::exception& e) {
                qCritical("Unhandled exception in an action run on the UI thread: %s", e.what());
            } catch (...) {
                qCritical("Unhandled exception in an action run on the UI thread");
            }
        },
        Qt::QueuedConnection);
}

} // namespace Veltrix::Utils
