#pragma once

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Veltrix::WinUtils::Web {

// The curl handles the REST calls lend and return. A handle keeps the connections it
// opened (and its own caches) between transfers, so a call to a server that an earlier
// call reached goes out on the open connection: no DNS lookup, no TCP connect, no TLS
// handshake. The most recently returned handle is lent first, so calls one after another
// (on any threads) reach the connection the previous call left open; with n calls at
// once, only n handles are ever in use. Every handle also shares one DNS cache and one
// TLS session cache, so a handle that has to connect anew still skips the lookup and
// resumes the TLS session. Connections themselves stay with their handle: this curl
// cannot share a connection cache between threads safely.
//
// Any thread: lending and returning hold a lock; a lent handle belongs to its borrower
// alone until it is returned.
class CurlHandlePool {
public:
    struct ReturnToPool {
        CurlHandlePool* Pool = nullptr;
        void operator()(CURL* easy) const { Pool->Return(easy); }
    };
    // A lent handle; it goes back to the pool when the lease ends.
    using Lease = std::unique_ptr<CURL, ReturnToPool>;

    // Idle handles kept; a handle returned beyond them is closed with its connections.
    static constexpr std::size_t MaxIdleHandles = 16;

    CurlHandlePool();
    ~CurlHandlePool();
    CurlHandlePool(const CurlHandlePool&) = delete;
    CurlHandlePool& operator=(const CurlHandlePool&) = delete;

    // The process's pool; never destroyed, since pool threads may still be finishing a
    // request while the process exits.
    static CurlHandlePool& Instance();

    // A handle with every option at its default but the shared caches; null when curl
    // cannot make one.
    Lease Borrow();

private:
    struct EasyCleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

    // Forgets the borrower's options (and its pointers into the borrower's buffers); the
    // connections and caches stay.
    void Return(CURL* easy);

    // curl calls these around each use of a shared cache.
    static void LockShared(CURL* easy, curl_lock_data data, curl_lock_access access, void* pool);
    static void UnlockShared(CURL* easy, curl_lock_data data, void* pool);

    std::mutex m_idleMutex;
    std::vector<EasyHandle> m_idle;
    CURLSH* m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_shareLocks;
};

} // namespace Veltrix::WinUtils::Web
