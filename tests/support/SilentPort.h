#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace TestSupport {

// A port on 127.0.0.1 that takes a connection and ends it without a word of reply, as a
// server that fails on the request does (curl: "Empty reply from server").
class SilentPort {
public:
    SilentPort()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool listening = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0
                               && ::listen(m_socket, 4) == 0
                               && ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        if (!listening)
            throw std::runtime_error("no port on 127.0.0.1");
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(m_socket); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Takes the next connection, closes its sending side at once and waits until the
    // client has gone (each wait ends after 20 s, so a client that never comes fails).
    void AnswerNothing() const { ASSERT_TRUE(AnswerNothingWithin(20000, 20000)); }

    // The same without failing the test: false when no client came within `waitMs`; the
    // client is then given `quietMs` of silence to go.
    bool AnswerNothingWithin(int waitMs, int quietMs) const
    {
        pollfd incoming {m_socket, POLLIN, 0};
        if (::poll(&incoming, 1, waitMs) != 1)
            return false;
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return false;
        ::shutdown(connection, SHUT_WR);
        pollfd reading {connection, POLLIN, 0};
        char buffer[4096];
        while (::poll(&reading, 1, quietMs) == 1 && ::read(connection, buffer, sizeof buffer) > 0) {
        }
        ::close(connection);
        return true;
    }

private:
    const int m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_port = 0;
};

} // namespace TestSupport
