#pragma once

#include <curl/curl.h>

#include <functional>
#include <mutex>
#include <set>

namespace Veltrix::WinUtils::Web {

// The sockets every curl transfer of the process opens, so that the app's quit can end
// them all at once: a transfer waiting on a stalled server would otherwise hold its
// thread until its time-out. Any thread.
class CurlSockets {
public:
    CurlSockets() = default;
    CurlSockets(const CurlSockets&) = delete;
    CurlSockets& operator=(const CurlSockets&) = delete;

    // Makes curl open and close the handle's sockets through the registry (set with
    // every request: the connections it opens keep the closing callback).
    static void Track(CURL* easy);

    // Shuts every open socket down, so that each transfer on one ends at once with a
    // receive or send error, and refuses the sockets of later transfers (they fail to
    // connect): the process is quitting.
    static void EndAll();
    // Lets transfers connect again after EndAll (tests).
    static void Reopen();
    static bool Ended();
    // Runs `step` unless EndAll came first, under the lock EndAll takes: a quit that
    // comes meanwhile waits for the step, so what must not happen once the process quits
    // happens wholly before the quit or not at all. For a short step that starts no
    // transfer (its sockets would wait on the same lock). False when it did not run.
    static bool RunUnlessEnded(const std::function<void()>& step);

private:
    static CurlSockets& Instance();

    // On the transfer's thread.
    static curl_socket_t Open(void* registry, curlsocktype purpose, curl_sockaddr* address);
    static int Close(void* registry, curl_socket_t socket);

    std::mutex m_mutex;
    std::set<curl_socket_t> m_open;
    bool m_ended = false;
};

} // namespace Veltrix::WinUtils::Web
