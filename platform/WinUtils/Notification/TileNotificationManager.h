#pragma once

#include "runtime/notifications/TileUpdater.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::WinUtils::Notification {

// Builds the start tile's image notifications and shows or schedules them. Every
// operation does nothing until Init found the tile updater. Any thread: one lock guards
// every use of the updater.
class TileNotificationManager {
public:
    static constexpr const char* Tag = "TileNotificationManager";
    using TimePoint = std::chrono::system_clock::time_point;

    void Init();
    std::shared_ptr<Runtime::TileUpdater> TileUpdater() const;

    bool UseMediumTileTitle() const { return m_useMediumTileTitle; }
    void SetUseMediumTileTitle(bool value) { m_useMediumTileTitle = value; }
    bool UseWideTileTitle() const { return m_useWideTileTitle; }
    void SetUseWideTileTitle(bool value) { m_useWideTileTitle = value; }
    bool UseTileTitle() const { return m_useMediumTileTitle && m_useWideTileTitle; }
    void SetUseTileTitle(bool value);

    void SetDefaultNotifications(const std::vector<std::string>& mediumImageUris, const std::vector<std::string>& wideImageUris);
    void SetNotification(const std::string& mediumImageUri, const std::string& wideImageUri,
                         std::optional<TimePoint> deliveryTime = std::nullopt);
    void RemoveNotifications();

    // The document of one image tile; none (logged) for an empty address.
    static std::optional<Runtime::TileContent> GetTileOutputScheme(const std::string& imageUri, int templateType,
                                                                   bool useTileTitle);
    // The templates that hold a text block beside the picture and cannot show the name.
    static bool IsBlockAndTextTemplate(int templateType, bool useTileTitle);

private:
    void AddTileNotification(const Runtime::TileContent& content, std::optional<TimePoint> deliveryTime);
    void RemoveScheduledNotifications();

    mutable std::mutex m_lock;
    std::shared_ptr<Runtime::TileUpdater> m_tileUpdater;
    std::atomic<bool> m_useMediumTileTitle = false;
    std::atomic<bool> m_useWideTileTitle = false;
};

} // namespace Veltrix::WinUtils::Notification
