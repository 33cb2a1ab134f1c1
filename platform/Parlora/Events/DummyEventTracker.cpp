/*
 * Keeps the app session in one field guarded by a mutex, so reading it on one thread while another
 * replaces it does not race.
 */
#include "platform/Parlora/Events/DummyEventTracker.h"

#include <utility>

namespace Veltrix::Parlora::Events {

std::shared_ptr<Gleamnet::Data::EventingAppSession> DummyEventTracker::AppSession() const
{
    std::lock_guard lock(m_mutex);
    return m_appSession;
}

void DummyEventTracker::SetAppSession(std::shared_ptr<Gleamnet::Data::EventingAppSession> session)
{
    std::lock_guard lock(m_mutex);
    m_appSession = std::move(session);
}

} // namespace Veltrix::Parlora::Events
