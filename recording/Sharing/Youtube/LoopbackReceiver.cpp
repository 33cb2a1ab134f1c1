/*
 * Listens on a loopback port for the one browser request that carries a sign-in's address, gives
 * its target to the judge and answers with a small HTML page. Listen binds the server and routes
 * newConnection to OnConnection. OnConnection parents each accepted socket to the receiver, caps
 * how many wait at once and starts a deadline for each. OnReadable gathers bytes until the header
 * ends, and Answer then unparents the socket so it can finish sending on its own. Being a direct
 * child is the shared state: OpenConnections, DropWhenLate and Close treat exactly those sockets
 * as still waiting. m_done completes once, with the verdict or with false from Close.
 */
#include "recording/Sharing/Youtube/LoopbackReceiver.h"

#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace Veltrix::Sharing::Youtube {

namespace {

constexpr std::string_view LoopbackReceiverTag = "LoopbackReceiver";

std::string Page(const std::string& message)
{
    // Wraps a message in a small UTF-8 HTML page titled with the application's name; every answer,
    // errors included, is such a page.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + Core::AppConfiguration::ApplicationName()
           + "</title></head><body><p>" + message + "</p></body></html>";
}

// Drops the connection when it is still waiting for its request at the deadline.
QCoro::Task<> DropWhenLate(QPointer<LoopbackReceiver> receiver, QPointer<QTcpSocket> socket, std::stop_token stop)
{
    try {
        // Waits RequestTimeout, ten seconds, before looking at the socket; a stop from m_stop ends
        // the wait early.
        co_await Runtime::Delay(std::chrono::duration_cast<std::chrono::milliseconds>(LoopbackReceiver::RequestTimeout), stop);
    } catch (const std::exception&) {
        co_return; // the listener closed first
    }
    // An answered connection has left the listener and finishes on its own.
    if (!receiver || !socket || socket->parent() != receiver)
        co_return;
    WinUtils::Log::Logger::InfoT(LoopbackReceiverTag, "A connection that sent no request in time was dropped");
    socket->abort();
    socket->deleteLater();
}

} // namespace

LoopbackReceiver::LoopbackReceiver(Judge judge) : m_judge(std::move(judge)) {}

LoopbackReceiver::~LoopbackReceiver() { Close(); }

bool LoopbackReceiver::Listen()
{
    // A fresh server per Listen. At most four accepted connections queue inside it before
    // OnConnection takes them, and port 0 lets the system choose the port that RedirectUri reads
    // back.
    m_server = std::make_unique<QTcpServer>();
    m_server->setMaxPendingConnections(4);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        WinUtils::Log::Logger::ErrorT(LoopbackReceiverTag, "listen on 127.0.0.1 failed: {0}", m_server->errorString().toStdString());
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QTcpServer::newConnection, this, &LoopbackReceiver::OnConnection);
    return true;
}

std::string LoopbackReceiver::RedirectUri() const
{
    return "http://127.0.0.1:" + std::to_string(m_server ? m_server->serverPort() : 0) + "/";
}

void LoopbackReceiver::Close()
{
    // The stop comes first so that each pending deadline wakes and returns instead of touching the
    // sockets aborted below.
    m_stop.request_stop();
    m_server.reset();
    // Connections that were not answered go; answered ones finish sending on their own.
    for (auto* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
        socket->deleteLater();
    }
    m_done.TrySetResult(false);
}

void LoopbackReceiver::OnConnection()
{
    // One newConnection signal can stand for several queued connections, so the loop drains all of
    // them.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // Only sockets still parented here and still connected count: with 16 waiting, the 17th is
        // aborted.
        if (OpenConnections() >= MaxOpenConnections) {
            WinUtils::Log::Logger::WarnT(LoopbackReceiverTag, "Too many connections wait at once: one more was closed");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Being a direct child marks a connection as waiting for its request, and it keeps the
        // socket alive after m_server is reset.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        Runtime::Forget(DropWhenLate(this, socket, m_stop.get_token()));
    }
}

int LoopbackReceiver::OpenConnections() const
{
    const auto sockets = findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
    return static_cast<int>(std::ranges::count_if(sockets, [](const QTcpSocket* socket) {
        return socket->state() != QAbstractSocket::UnconnectedState;
    }));
}

void LoopbackReceiver::OnReadable(QTcpSocket* socket)
{
    auto buffered = socket->property("request").toByteArray() + socket->readAll();
    // The size is checked before the end is looked for, so a 20000-byte stream without a blank
    // line gets 431.
    if (buffered.size() > MaxRequestBytes) {
        Answer(socket, 431, Page("Request too large."));
        return;
    }
    const auto end = buffered.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("request", buffered);
        return;
    }
    // "GET /?code=...&state=... HTTP/1.1"
    const auto lineEnd = buffered.indexOf("\r\n");
    const QList<QByteArray> parts = buffered.left(lineEnd).split(' ');
    if (parts.size() != 3 || parts[0] != "GET") {
        Answer(socket, 405, Page("Not allowed."));
        return;
    }
    const std::string target = parts[1].toStdString();
    // The query is cut off: "/?code=a" gives "/", while "/favicon.ico" gets 404 and the listener
    // stays open; once the request is judged, every later request gets 404.
    const std::string path = target.substr(0, target.find('?'));
    if (path != "/" || m_done.IsCompleted()) {
        Answer(socket, 404, Page("Not found."));
        return;
    }
    // One sign-in per listener: nothing after this request is taken.
    m_server->close();
    const bool accepted = m_judge(target);
    Answer(socket, accepted ? 200 : 400,
           Page(accepted ? "Signed in. You can close this page and go back to " + Core::AppConfiguration::ApplicationName() + "."
                         : "The sign-in was not accepted. You can close this page."));
    m_done.TrySetResult(accepted);
}

void LoopbackReceiver::Answer(QTcpSocket* socket, int status, const std::string& page)
{
    const char* reason = status == 200   ? "OK"
                         : status == 404 ? "Not Found"
                         : status == 405 ? "Method Not Allowed"
                         : status == 431 ? "Request Header Fields Too Large"
                                         : "Bad Request";
    const std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason
                             + "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                               "Content-Length: "
                             + std::to_string(page.size()) + "\r\n\r\n";
    // The answered connection outlives the listener until its reply has gone out.
    disconnect(socket, nullptr, this, nullptr);
    socket->setParent(nullptr);
    // The disconnected-to-deleteLater link survives the disconnect above because its receiver is
    // the socket; this timer deletes the socket after ten seconds if the peer never closes.
    QTimer::singleShot(std::chrono::seconds(10), socket, &QObject::deleteLater);
    socket->write(QByteArray::fromStdString(head + page));
    // Closes once the written reply has gone out, rather than dropping it as abort would.
    socket->disconnectFromHost();
}

} // namespace Veltrix::Sharing::Youtube
