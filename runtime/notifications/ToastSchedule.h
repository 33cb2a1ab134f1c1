#pragma once

#include "runtime/clock/Clock.h"
#include "runtime/notifications/IToastNotifier.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Runtime {

struct ScheduledToast {
    std::uint64_t Id = 0;
    ToastContent Content;
    std::chrono::system_clock::time_point DeliveryTime;
};

// Toasts to be shown later. Nothing outside the app shows them: they are kept in the
// app's own settings store and shown (through ToastNotifier::Current) when they are due
// while the app runs. Any thread.
class ToastSchedule : public std::enable_shared_from_this<ToastSchedule> {
public:
    static constexpr const char* StateKey = "ToastSchedule.State";

    static std::shared_ptr<ToastSchedule> Current();
    static void SetCurrent(std::shared_ptr<ToastSchedule> schedule);

    std::uint64_t Add(const ToastContent& content, std::chrono::system_clock::time_point deliveryTime);
    // Several at once, stored in one write.
    void AddRange(const std::vector<std::pair<ToastContent, std::chrono::system_clock::time_point>>& toasts);
    std::vector<ScheduledToast> Scheduled() const;
    void Remove(std::uint64_t id);
    void Clear();

    // Shows and forgets every toast due at the clock's wall time; the number shown.
    std::size_t ShowDue();
    // Checks for due toasts now and then every `interval` on the clock's timer, for as
    // long as this schedule lives; the checks run on the thread pool. A second call only
    // checks.
    void StartWatching(std::chrono::seconds interval = std::chrono::seconds(30));

private:
    // The stored state is read on first use, under the mutex.
    void LoadOnce() const;
    void Save() const;
    void PostShowDue();
    void ArmWatch(std::chrono::seconds interval);

    mutable std::mutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::vector<ScheduledToast> m_scheduled;
    mutable std::uint64_t m_nextId = 1;
    std::atomic<bool> m_watching = false;
};

} // namespace Runtime
