#pragma once

#include "runtime/tasks/OneShot.h"

#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

class QTcpSocket;

namespace Veltrix::Sharing::Youtube {

// Where the browser hands back a sign-in: an HTTP listener on 127.0.0.1 (never another
// interface) on a port the system picks. It takes one GET of its own path and then
// stops listening; requests for other paths get 404 and leave it open (a browser asks
// for its icon). A connection that has not sent its request within RequestTimeout is
// dropped, and at most MaxOpenConnections wait at once, so idle local clients hold
// neither the listener nor the app's file descriptors. The judge decides what the
// request's address means and whether the page says the sign-in worked. UI thread only.
class LoopbackReceiver : public QObject {
    Q_OBJECT

public:
    // Judges the request's target ("/?code=...&state=..."); true: the page thanks.
    using Judge = std::function<bool(const std::string& target)>;

    static constexpr int MaxRequestBytes = 16 * 1024;
    // Connections waiting for their request at once; one more is closed at once.
    static constexpr int MaxOpenConnections = 16;
    // How long a connection has to send its whole request.
    static constexpr std::chrono::seconds RequestTimeout{10};

    explicit LoopbackReceiver(Judge judge);
    ~LoopbackReceiver() override;

    // False when no port could be bound.
    bool Listen();
    // "http://127.0.0.1:<port>/".
    std::string RedirectUri() const;
    // Completes once the request was judged (with the judge's verdict), or with false
    // when Close came first.
    Runtime::OneShot<bool> Done() const { return m_done; }
    // Stops listening and drops open connections.
    void Close();

private:
    void OnConnection();
    void OnReadable(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, int status, const std::string& page);
    // The connections that wait for their request (each answered one leaves).
    int OpenConnections() const;

    Judge m_judge;
    std::unique_ptr<QTcpServer> m_server;
    Runtime::OneShot<bool> m_done;
    // Ends the request deadlines when the listener closes.
    std::stop_source m_stop;
};

} // namespace Veltrix::Sharing::Youtube
