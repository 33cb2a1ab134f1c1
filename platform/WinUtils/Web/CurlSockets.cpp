/*
 * Runs the process-wide socket registry. Track installs Open and Close as curl's socket callbacks
 * on a handle, so every socket curl makes passes through m_open under m_mutex. EndAll sets m_ended
 * and shuts every listed socket down. From then on Open refuses new sockets until Reopen clears
 * the flag. Ended and RunUnlessEnded read the same flag under the same mutex.
 */
#include "platform/WinUtils/Web/CurlSockets.h"

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace Veltrix::WinUtils::Web {

CurlSockets& CurlSockets::Instance()
{
    // Never destroyed: pool threads may still close a socket while the process exits.
    static CurlSockets* const instance = std::make_unique<CurlSockets>().release();
    return *instance;
}

void CurlSockets::Track(CURL* easy)
{
    // The registry is passed as callback data, so Open and Close reach it without calling
    // Instance.
    CurlSockets* registry = &Instance();
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlSockets::Open);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, registry);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlSockets::Close);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, registry);
}

void CurlSockets::EndAll()
{
    CurlSockets& registry = Instance();
    std::lock_guard lock(registry.m_mutex);
    registry.m_ended = true;
    // Under the lock: a socket in the set is still curl's (Close takes it out first).
    for (const curl_socket_t socket : registry.m_open)
        ::shutdown(socket, SHUT_RDWR);
}

void CurlSockets::Reopen()
{
    CurlSockets& registry = Instance();
    std::lock_guard lock(registry.m_mutex);
    registry.m_ended = false;
}

bool CurlSockets::Ended()
{
    CurlSockets& registry = Instance();
    std::lock_guard lock(registry.m_mutex);
    return registry.m_ended;
}

bool CurlSockets::RunUnlessEnded(const std::function<void()>& step)
{
    CurlSockets& registry = Instance();
    std::lock_guard lock(registry.m_mutex);
    if (registry.m_ended)
        return false;
    // step runs with m_mutex held, so EndAll cannot slip in between the check and the step.
    step();
    return true;
}

// On the transfer's thread.
curl_socket_t CurlSockets::Open(void* pointer, curlsocktype, curl_sockaddr* address)
{
    auto& registry = *static_cast<CurlSockets*>(pointer);
    std::lock_guard lock(registry.m_mutex);
    // Returning CURL_SOCKET_BAD makes curl fail the connection attempt.
    if (registry.m_ended)
        return CURL_SOCKET_BAD;
    // SOCK_CLOEXEC keeps the socket out of any program a child process starts with exec.
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        registry.m_open.insert(socket);
    return socket;
}

// On the transfer's thread.
int CurlSockets::Close(void* pointer, curl_socket_t socket)
{
    auto& registry = *static_cast<CurlSockets*>(pointer);
    {
        std::lock_guard lock(registry.m_mutex);
        // The socket is erased before close, so EndAll never shuts down a descriptor number that
        // close has freed and the system may hand out again.
        registry.m_open.erase(socket);
    }
    return ::close(socket);
}

} // namespace Veltrix::WinUtils::Web
