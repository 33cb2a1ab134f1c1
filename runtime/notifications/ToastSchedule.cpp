/*
 * Holds scheduled toasts in memory under a mutex and stores them as a JSON array under StateKey,
 * loading the stored array on the first call that needs it and rewriting it after each change.
 * ShowDue moves the due entries out of the list and hands them to the current toast notifier.
 * StartWatching runs ShowDue on the thread pool at once, then again after each interval through a
 * chain of clock timers that re-arms itself while the schedule is alive.
 */
#include "runtime/notifications/ToastSchedule.h"

#include "runtime/ServiceSlot.h"
#include "runtime/notifications/NotificationState.h"
#include "runtime/notifications/ToastNotifier.h"
#include "runtime/threading/ThreadPool.h"

#include <QtGlobal>

#include <algorithm>

namespace Runtime {

namespace {

ServiceSlot<ToastSchedule>& ScheduleSlot()
{
    static ServiceSlot<ToastSchedule> slot;
    return slot;
}

} // namespace

std::shared_ptr<ToastSchedule> ToastSchedule::Current() { return ScheduleSlot().GetOrCreate(); }

void ToastSchedule::SetCurrent(std::shared_ptr<ToastSchedule> schedule) { ScheduleSlot().Set(std::move(schedule)); }

std::uint64_t ToastSchedule::Add(const ToastContent& content, std::chrono::system_clock::time_point deliveryTime)
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    const auto id = m_nextId++;
    m_scheduled.push_back({id, content, deliveryTime});
    Save();
    return id;
}

void ToastSchedule::AddRange(const std::vector<std::pair<ToastContent, std::chrono::system_clock::time_point>>& toasts)
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    for (const auto& [content, at] : toasts)
        m_scheduled.push_back({m_nextId++, content, at});
    Save();
}

std::vector<ScheduledToast> ToastSchedule::Scheduled() const
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    return m_scheduled;
}

void ToastSchedule::Remove(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    // An unknown id removes nothing, but the list is still written.
    std::erase_if(m_scheduled, [id](const auto& entry) { return entry.Id == id; });
    Save();
}

void ToastSchedule::Clear()
{
    std::lock_guard lock(m_mutex);
    LoadOnce();
    m_scheduled.clear();
    Save();
}

std::size_t ToastSchedule::ShowDue()
{
    std::vector<ToastContent> due;
    {
        std::lock_guard lock(m_mutex);
        LoadOnce();
        // Due means at or before now: with entries at 10:00 and 10:05 and a wall time of 10:02,
        // only the first is taken.
        const auto now = Clock::Current()->WallTime();
        for (const auto& entry : m_scheduled) {
            if (entry.DeliveryTime <= now)
                due.push_back(entry.Content);
        }
        // Nothing is due, so nothing is written.
        if (due.empty())
            return 0;
        // The same now is used for collecting and erasing, so exactly the collected entries leave
        // the list, and they are saved as gone before any is shown.
        std::erase_if(m_scheduled, [now](const auto& entry) { return entry.DeliveryTime <= now; });
        Save();
    }
    // Shown outside the lock: the notifier may log or block on the bus.
    const auto notifier = ToastNotifier::Current();
    for (const auto& toast : due)
        notifier->Show(toast);
    return due.size();
}

void ToastSchedule::StartWatching(std::chrono::seconds interval)
{
    // The check is posted before the flag test, so every call checks even when the watch is
    // already armed.
    PostShowDue();
    if (m_watching.exchange(true))
        return;   // one watch per schedule, however often the app starts it
    ArmWatch(interval);
}

// Showing a toast waits on the notification service, up to seconds when it is slow: the
// UI thread and the clock's thread (which runs every timer) hand it to the pool. ShowDue
// is safe from any thread and shows each toast once.
void ToastSchedule::PostShowDue()
{
    // weak_from_this needs the schedule to be owned by a shared_ptr, else the weak pointer is
    // empty and nothing is checked; a schedule released before the pool runs the task is skipped
    // rather than kept alive.
    ThreadPool::Post([weak = weak_from_this()] {
        if (const auto schedule = weak.lock())
            schedule->ShowDue();
    });
}

void ToastSchedule::ArmWatch(std::chrono::seconds interval)
{
    std::weak_ptr<ToastSchedule> weak = weak_from_this();
    // Runs on the clock's thread.
    Clock::Current()->ScheduleAfter(interval, [weak, interval] {
        // Each timer arms the next only while the schedule lives, so the chain ends once its last
        // owner lets go.
        if (const auto self = weak.lock()) {
            self->PostShowDue();
            self->ArmWatch(interval);
        }
    });
}

// Under m_mutex.
void ToastSchedule::LoadOnce() const
{
    if (m_loaded)
        return;
    // Set before reading, so an absent or unreadable state is not read again on every later call.
    m_loaded = true;
    const auto state = NotificationState::Load(StateKey);
    // The stored state is a bare array of entries; anything else leaves the schedule empty.
    if (!state || !state->is_array())
        return;
    try {
        for (const auto& entry : *state) {
            ToastContent content{entry.value("title", std::string()), entry.value("body", std::string()),
                                 entry.value("launch", std::string())};
            // Ids are handed out again in stored order from m_nextId, so they hold only for this
            // process; a missing "at" gives the epoch, which the next ShowDue counts as due.
            m_scheduled.push_back({m_nextId++, std::move(content), NotificationState::FromMs(entry.value("at", std::int64_t{0}))});
        }
    } catch (const nlohmann::json::exception& e) {
        qWarning("Stored toast schedule ignored: %s", e.what());
        // A malformed entry drops every entry read so far, leaving an empty schedule.
        m_scheduled.clear();
    }
}

// Under m_mutex.
void ToastSchedule::Save() const
{
    nlohmann::json state = nlohmann::json::array();
    for (const auto& entry : m_scheduled) {
        state.push_back({{"title", entry.Content.Title}, {"body", entry.Content.Body}, {"launch", entry.Content.Launch},
                         {"at", NotificationState::ToMs(entry.DeliveryTime)}});
    }
    // Each entry is stored without its id, as title, body, launch and the delivery time in
    // milliseconds since the epoch.
    NotificationState::Save(StateKey, state);
}

} // namespace Runtime
