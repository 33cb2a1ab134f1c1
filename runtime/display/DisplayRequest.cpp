#include "runtime/display/DisplayRequest.h"

#include "runtime/threading/UiThread.h"
#include "runtime/threading/UnhandledException.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <algorithm>
#include <optional>
#include <vector>

namespace Runtime {

namespace {

QDBusMessage ScreenSaverCall(const char* method)
{
    return QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                          "org.freedesktop.ScreenSaver", method);
}

// One RequestActive: its cookie once the desktop answered, and whether the caller let
// it go before that.
struct Request {
    std::optional<uint32_t> cookie;
    bool released = false;
};

// Calls `handle` with the finished call on the UI thread; the watcher then deletes
// itself. It outlives the DisplayRequest that made the call, so a late answer is still
// handled.
template <typename Handle>
void OnFinished(const QDBusPendingCall& call, Handle handle)
{
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(call);
    QDBusPendingCallWatcher* const self = watcher.get();
    QObject::connect(self, &QDBusPendingCallWatcher::finished, self, [handle = std::move(handle)](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // A Failed handler that throws must not unwind into the event loop.
        InvokeReportingFailure([&] { handle(*finished); });
    });
    watcher.release();   // Qt owns it now: deleteLater above
}

} // namespace

struct DisplayRequest::Shared {
    std::optional<QDBusConnection> bus;
    std::vector<std::shared_ptr<Request>> active;   // newest last
    DisplayRequest* owner = nullptr;                // null once the owner is gone

    QDBusConnection& Bus()
    {
        if (!bus)
            bus = QDBusConnection::sessionBus();
        return *bus;
    }

    void RaiseFailed(const char* method, const QDBusError& error) const
    {
        if (owner)
            owner->Failed(PlatformException(HResults::Fail, std::string(method) + ": " + error.message().toStdString()));
    }

    void Forget(const std::shared_ptr<Request>& request) { std::erase(active, request); }

    // Lets the request with `cookie` go; a refusal is reported through Failed.
    static void SendUnInhibit(const std::shared_ptr<Shared>& shared, uint32_t cookie)
    {
        QDBusMessage call = ScreenSaverCall("UnInhibit");
        call << cookie;
        OnFinished(shared->Bus().asyncCall(call), [shared](const QDBusPendingCall& finished) {
            if (finished.isError())
                shared->RaiseFailed("UnInhibit", finished.error());
        });
    }
};

DisplayRequest::DisplayRequest() : m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

DisplayRequest::DisplayRequest(const QDBusConnection& bus) : DisplayRequest()
{
    m_shared->bus = bus;
}

DisplayRequest::~DisplayRequest()
{
    m_shared->owner = nullptr;
    // Release what is still held now, so that the screen may sleep again at once.
    for (const auto& request : m_shared->active) {
        request->released = true;
        if (request->cookie)
            Shared::SendUnInhibit(m_shared, *request->cookie);
    }
    m_shared->active.clear();
}

void DisplayRequest::RequestActive()
{
    AssertUiThread();
    QDBusConnection& bus = m_shared->Bus();
    if (!bus.isConnected())
        throw PlatformException(HResults::Fail, "Inhibit: no session bus: " + bus.lastError().message().toStdString());
    QDBusMessage call = ScreenSaverCall("Inhibit");
    call << QCoreApplication::applicationName() << QStringLiteral("Playing");   // application, reason
    auto request = std::make_shared<Request>();
    m_shared->active.push_back(request);
    OnFinished(bus.asyncCall(call), [shared = m_shared, request](const QDBusPendingCall& finished) {
        const QDBusPendingReply<uint32_t> reply = finished;
        if (reply.isError()) {
            shared->Forget(request);
            shared->RaiseFailed("Inhibit", reply.error());
            return;
        }
        request->cookie = reply.value();
        if (request->released)
            Shared::SendUnInhibit(shared, *request->cookie);
    });
}

void DisplayRequest::RequestRelease()
{
    AssertUiThread();
    if (m_shared->active.empty())
        throw InvalidOperationException("No display request is active");
    const std::shared_ptr<Request> request = m_shared->active.back();
    m_shared->active.pop_back();
    request->released = true;
    // Without its cookie yet, the request is let go when the answer brings it.
    if (request->cookie)
        Shared::SendUnInhibit(m_shared, *request->cookie);
}

bool DisplayRequest::IsActive() const
{
    return !m_shared->active.empty();
}

} // namespace Runtime
