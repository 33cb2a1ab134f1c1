#pragma once

// A server on 127.0.0.1 that takes every connection, reads the request and closes the
// connection without a byte of reply: a back end that is there but drops what it is
// asked (a crashed worker behind a proxy, say). It answers from a thread of its own until
// it ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace TestSupport {

class ClosingServer {
public:
    // Listens on an ephemeral port; throws std::runtime_error when none can be bound.
    ClosingServer()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (m_socket >= 0)
                ::close(m_socket);
            throw std::runtime_error("the closing server cannot listen on 127.0.0.1");
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~ClosingServer()
    {
        m_stopping = true;
        m_thread.join();
        ::close(m_socket);
    }
    ClosingServer(const ClosingServer&) = delete;
    ClosingServer& operator=(const ClosingServer&) = delete;

    // "http://127.0.0.1:<port>", without a trailing "/".
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The connections closed so far.
    int Connections() const { return m_connections; }

private:
    // The server's thread: the listening socket is polled briefly, so that the end is
    // seen within a tenth of a second.
    void Run()
    {
        while (!m_stopping) {
            pollfd incoming{m_socket, POLLIN, 0};
            if (::poll(&incoming, 1, 100) != 1)
                continue;
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // What the client sent is read first: closing on unread bytes would reset the
            // connection rather than end it.
            pollfd reading{connection, POLLIN, 0};
            char buffer[4096];
            while (!m_stopping && ::poll(&reading, 1, 200) == 1 && ::read(connection, buffer, sizeof buffer) > 0) {
            }
            ::close(connection);
            ++m_connections;
        }
    }

    const int m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

} // namespace TestSupport
