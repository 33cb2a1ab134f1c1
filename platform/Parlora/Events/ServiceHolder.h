#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace Veltrix::Parlora::Events {

// The slot behind a process-wide service (EventTracker::Instance,
// PushNotificationManager::Instance): never empty, holding a `Default` until something
// else is installed, and back to a new `Default` when null is installed. Thread-safe: a
// caller keeps the service it got alive for its call even when another is installed
// meanwhile.
template <typename Interface, typename Default>
class ServiceHolder {
public:
    std::shared_ptr<Interface> Get()
    {
        std::lock_guard lock(m_mutex);
        return m_service;
    }

    void Set(std::shared_ptr<Interface> service)
    {
        if (!service)
            service = std::make_shared<Default>();
        std::lock_guard lock(m_mutex);
        // The previous service is released after the lock, in `service`'s destructor.
        std::swap(m_service, service);
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<Interface> m_service = std::make_shared<Default>();
};

} // namespace Veltrix::Parlora::Events
