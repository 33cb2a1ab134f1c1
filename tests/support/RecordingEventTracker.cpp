/*
 * Each interface call becomes a stored entry under one mutex, and the accessors return copies
 * taken under the same mutex, so a test can read them while other threads still report. Both
 * AddEvent forms build an Event and pass it to Record. The lifecycle calls pass only their name to
 * RecordCall. Currency events and the app session are stored directly. The stream operator prints
 * an Event field by field, so a mismatched Event can be read when printed.
 */
#include "tests/support/RecordingEventTracker.h"

#include <utility>

namespace Tests {

namespace {

// Prints the value, or the word none when it is empty, so an absent optional is told apart from
// zero.
void PrintOptional(std::ostream& out, const std::optional<std::int64_t>& value)
{
    if (value)
        out << *value;
    else
        out << "none";
}

} // namespace

std::ostream& operator<<(std::ostream& out, const RecordingEventTracker::Event& event)
{
    out << "{" << event.groupId << ", " << event.eventId << ", elapsed ";
    // The elapsed time is printed as its millisecond count, so 250 ms prints "elapsed 250"; an
    // Event from the form without a duration prints "elapsed none".
    PrintOptional(out, event.elapsedTime ? std::optional<std::int64_t>(event.elapsedTime->count()) : std::nullopt);
    out << ", \"" << event.param1 << "\", \"" << event.param2 << "\", ";
    PrintOptional(out, event.param3);
    out << ", ";
    PrintOptional(out, event.param4);
    // forceActive uses the stream's own bool formatting, so it prints 1 or 0 unless boolalpha is
    // set on out.
    return out << ", \"" << event.param5 << "\", \"" << event.customData << "\", forced " << event.forceActive
               << "}";
}

std::vector<RecordingEventTracker::Event> RecordingEventTracker::Events() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made while the lock is held, so the caller can walk it while other threads
    // keep recording.
    return m_events;
}

std::vector<RecordingEventTracker::CurrencyEvent> RecordingEventTracker::CurrencyEvents() const
{
    std::lock_guard lock(m_mutex);
    return m_currencyEvents;
}

std::vector<std::string> RecordingEventTracker::LifecycleCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_lifecycleCalls;
}

std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> RecordingEventTracker::AppSession() const
{
    std::lock_guard lock(m_mutex);
    return m_appSession;
}

void RecordingEventTracker::SetAppSession(std::shared_ptr<Veltrix::Gleamnet::Data::EventingAppSession> session)
{
    std::lock_guard lock(m_mutex);
    m_appSession = std::move(session);
}

// The lifecycle calls keep only their name; the AppContext argument is not used.
void RecordingEventTracker::Init(Veltrix::Core::AppContext&) { RecordCall("Init"); }
void RecordingEventTracker::OnAppStart() { RecordCall("OnAppStart"); }
void RecordingEventTracker::OnAppResume() { RecordCall("OnAppResume"); }
void RecordingEventTracker::OnAppSuspend() { RecordCall("OnAppSuspend"); }

void RecordingEventTracker::AddCurrencyEvent(const std::string& eventId, const std::string& itemId,
                                             const std::string& currencyId, std::int32_t amount, std::int32_t balance)
{
    std::lock_guard lock(m_mutex);
    m_currencyEvents.push_back({eventId, itemId, currencyId, amount, balance});
}

void RecordingEventTracker::AddEvent(const std::string& groupId, const std::string& eventId, const std::string& param1,
                                     const std::string& param2, std::optional<std::int64_t> param3,
                                     std::optional<std::int64_t> param4, const std::string& param5,
                                     const std::string& customData, bool forceActive)
{
    // This form stores elapsedTime as nullopt, which Event equality keeps distinct from an
    // explicit zero duration.
    Record({groupId, eventId, std::nullopt, param1, param2, param3, param4, param5, customData, forceActive});
}

void RecordingEventTracker::AddEvent(const std::string& groupId, const std::string& eventId,
                                     std::chrono::milliseconds elapsedTime, const std::string& param1, const std::string& param2,
                                     std::optional<std::int64_t> param3, std::optional<std::int64_t> param4,
                                     const std::string& param5, const std::string& customData, bool forceActive)
{
    Record({groupId, eventId, elapsedTime, param1, param2, param3, param4, param5, customData, forceActive});
}

// Shared end of both AddEvent forms: it appends under the mutex, so events from several threads
// are stored in the order they took the lock.
void RecordingEventTracker::Record(Event event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

// Same pattern as Record, for the names the lifecycle methods pass in.
void RecordingEventTracker::RecordCall(std::string name)
{
    std::lock_guard lock(m_mutex);
    m_lifecycleCalls.push_back(std::move(name));
}

} // namespace Tests
