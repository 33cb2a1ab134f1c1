#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Runtime {

// What one tile notification shows: the template it was built from, its picture and
// whether the tile names the app ("name") or not ("none").
struct TileContent {
    std::int32_t TemplateType = 0;
    std::string ImageSrc;
    std::string Branding = "none";

    bool operator==(const TileContent&) const = default;
};

struct ScheduledTileNotification {
    std::uint64_t Id = 0;
    TileContent Content;
    std::chrono::system_clock::time_point DeliveryTime;
};

// The app's start tile. The desktop has none, so the updater only keeps what the tile
// would show (its notification queue and its schedule) in the app's own settings store
// and logs each change. With the queue enabled a tile cycles through its last five
// notifications; without it the latest replaces the others. Any thread.
class TileUpdater {
public:
    static constexpr std::size_t QueueLength = 5;
    static constexpr const char* StateKey = "TileUpdater.State";

    // The application's tile updater, made on first use; tests install their own.
    static std::shared_ptr<TileUpdater> ForApplication();
    static void SetForApplication(std::shared_ptr<TileUpdater> updater);

    // Whether the user lets the app update its tile; always on for the desktop's stand-in,
    // tests switch it off.
    bool IsEnabled() const;
    void SetEnabled(bool enabled);

    void Clear();
    void EnableNotificationQueue(bool enable);
    bool IsQueueEnabled() const;
    void Update(const TileContent& content);
    // What the tile shows now, oldest first.
    std::vector<TileContent> Shown() const;

    std::uint64_t AddToSchedule(const TileContent& content, std::chrono::system_clock::time_point deliveryTime);
    std::vector<ScheduledTileNotification> GetScheduledTileNotifications() const;
    void RemoveFromSchedule(std::uint64_t id);

private:
    // The stored state is read on first use, under the mutex.
    void LoadOnce() const;
    void Save() const;

    mutable std::mutex m_mutex;
    mutable bool m_loaded = false;
    bool m_enabled = true;
    mutable bool m_queueEnabled = false;
    mutable std::vector<TileContent> m_shown;
    mutable std::vector<ScheduledTileNotification> m_scheduled;
    mutable std::uint64_t m_nextId = 1;
};

} // namespace Runtime
