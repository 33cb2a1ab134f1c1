/*
 * Keeps a last-in, first-out stack of idle easy handles behind m_idleMutex, plus one curl share
 * object holding the DNS and TLS session caches, guarded by one mutex per lock-data kind. Borrow
 * pops the most recent idle handle, or makes a new one attached to the share. The Lease's deleter
 * calls Return, which resets the handle and pushes it back unless MaxIdleHandles are already idle.
 */
#include "platform/WinUtils/Web/CurlHandlePool.h"

#include "platform/WinUtils/Log/Logger.h"

namespace Veltrix::WinUtils::Web {

namespace {

constexpr std::string_view Tag = "CurlHandlePool";

void Share(CURLSH* share, curl_lock_data data)
{
    // A failed share option is only logged; handles still work, each with its own cache of that
    // kind.
    const CURLSHcode result = curl_share_setopt(share, CURLSHOPT_SHARE, data);
    if (result != CURLSHE_OK)
        Log::Logger::WarnT(Tag, "curl_share_setopt: {0}", curl_share_strerror(result));
}

} // namespace

CurlHandlePool::CurlHandlePool()
{
    m_share = curl_share_init();
    if (!m_share) {
        // Without a share, handles are still lent; Borrow then skips CURLOPT_SHARE.
        Log::Logger::WarnT(Tag, "curl_share_init failed; handles keep their caches to themselves");
        return;
    }
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CurlHandlePool::LockShared);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CurlHandlePool::UnlockShared);
    // USERDATA is this pool; LockShared and UnlockShared cast it back to reach m_shareLocks.
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    Share(m_share, CURL_LOCK_DATA_DNS);
    Share(m_share, CURL_LOCK_DATA_SSL_SESSION);
}

CurlHandlePool::~CurlHandlePool()
{
    // Handles first: a share is not released while handles still use it.
    m_idle.clear();
    if (m_share)
        curl_share_cleanup(m_share);
}

CurlHandlePool& CurlHandlePool::Instance()
{
    // The unique_ptr is released, so the pool is never destroyed. A function-local static makes
    // the first creation thread-safe.
    static CurlHandlePool* const instance = std::make_unique<CurlHandlePool>().release();
    return *instance;
}

CurlHandlePool::Lease CurlHandlePool::Borrow()
{
    {
        std::lock_guard lock(m_idleMutex);
        if (!m_idle.empty()) {
            // back() is the most recently returned handle, the one whose connection is most likely
            // still open.
            CURL* easy = m_idle.back().release();
            m_idle.pop_back();
            return Lease(easy, ReturnToPool{this});
        }
    }
    EasyHandle easy(curl_easy_init());
    // A failed init still gives a Lease, holding null. unique_ptr does not call ReturnToPool on
    // null.
    if (!easy)
        return Lease(nullptr, ReturnToPool{this});
    if (m_share)
        curl_easy_setopt(easy.get(), CURLOPT_SHARE, m_share);
    return Lease(easy.release(), ReturnToPool{this});
}

void CurlHandlePool::Return(CURL* easy)
{
    // From here the handle is owned, so one that is not kept below is cleaned up when `handle`
    // goes out of scope.
    EasyHandle handle(easy);
    // Keeps live connections, caches and the share.
    curl_easy_reset(easy);
    std::lock_guard lock(m_idleMutex);
    // With 16 handles already idle, this one is cleaned up together with its connections.
    if (m_idle.size() < MaxIdleHandles)
        m_idle.push_back(std::move(handle));
}

// On the thread of the transfer that uses the cache.
void CurlHandlePool::LockShared(CURL*, curl_lock_data data, curl_lock_access, void* pool)
{
    // m_shareLocks is indexed by curl_lock_data, so DNS and TLS-session use lock independently.
    // The access kind is ignored and every use is exclusive; a value out of range throws
    // std::out_of_range.
    static_cast<CurlHandlePool*>(pool)->m_shareLocks.at(static_cast<std::size_t>(data)).lock();
}

// On the thread of the transfer that used the cache.
void CurlHandlePool::UnlockShared(CURL*, curl_lock_data data, void* pool)
{
    static_cast<CurlHandlePool*>(pool)->m_shareLocks.at(static_cast<std::size_t>(data)).unlock();
}

} // namespace Veltrix::WinUtils::Web
