#pragma once

// The holder behind a process-wide service: made on first use, replaceable (tests install
// their own). Any thread.

#include <memory>
#include <mutex>
#include <utility>

namespace Runtime {

template <typename T>
class ServiceSlot {
public:
    // The service, default-constructed on first use.
    std::shared_ptr<T> GetOrCreate()
    {
        return GetOrCreate([] { return std::make_shared<T>(); });
    }

    // The service, made by `create` on first use (under the slot's lock).
    template <typename Factory>
    std::shared_ptr<T> GetOrCreate(Factory&& create)
    {
        std::lock_guard lock(m_mutex);
        if (!m_service)
            m_service = std::forward<Factory>(create)();
        return m_service;
    }

    void Set(std::shared_ptr<T> service)
    {
        std::lock_guard lock(m_mutex);
        m_service.swap(service);
        // The previous service is released after the lock, in `service`'s destructor.
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<T> m_service;
};

} // namespace Runtime
