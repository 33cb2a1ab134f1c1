#pragma once

// A server on 127.0.0.1 that takes every connection, reads the request and closes the
// connection without a byte of reply: a back end that is there but drops what it is
// asked (a crashed worker behind a proxy, say). It answers from a thread of its own until
// it ends.

#include "tests/support/SilentPort.h"

#include <atomic>
#include <string>
#include <thread>

namespace TestSupport {

class ClosingServer {
public:
    // Listens on an ephemeral port; throws std::runtime_error when none can be bound.
    ClosingServer() : m_thread([this] { Run(); }) {}
    ~ClosingServer()
    {
        m_stopping = true;
        m_thread.join();
    }
    ClosingServer(const ClosingServer&) = delete;
    ClosingServer& operator=(const ClosingServer&) = delete;

    // "http://127.0.0.1:<port>", without a trailing "/".
    std::string BaseUrl() const { return m_port.BaseUrl(); }

private:
    // The server's thread: it looks for a client every tenth of a second, so that the end
    // is seen that soon.
    void Run()
    {
        while (!m_stopping)
            m_port.AnswerNothingWithin(100, 200);
    }

    const SilentPort m_port;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace TestSupport
