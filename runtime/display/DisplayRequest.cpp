#include "runtime/display/DisplayRequest.h"

#include "runtime/Exceptions.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace Runtime {

namespace {

QDBusMessage ScreenSaverCall(const char* method)
{
    return QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                          "org.freedesktop.ScreenSaver", method);
}

} // namespace

DisplayRequest::~DisplayRequest()
{
    // A request still active when its owner goes ends with the process's bus connection
    // anyway; release it now so that the screen may sleep again at once.
    while (!m_cookies.empty()) {
        try {
            RequestRelease();
        } catch (...) {
            m_cookies.pop_back();
        }
    }
}

void DisplayRequest::RequestActive()
{
    QDBusMessage call = ScreenSaverCall("Inhibit");
    call << QCoreApplication::applicationName() << QStringLiteral("Playing");   // application, reason
    const QDBusReply<uint32_t> cookie = QDBusConnection::sessionBus().call(call);
    if (!cookie.isValid())
        throw PlatformException(HResults::Fail, "Inhibit: " + cookie.error().message().toStdString());
    m_cookies.push_back(cookie.value());
}

void DisplayRequest::RequestRelease()
{
    if (m_cookies.empty())
        throw InvalidOperationException("No display request is active");
    QDBusMessage call = ScreenSaverCall("UnInhibit");
    call << m_cookies.back();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw PlatformException(HResults::Fail, "UnInhibit: " + reply.errorMessage().toStdString());
    m_cookies.pop_back();
}

} // namespace Runtime
