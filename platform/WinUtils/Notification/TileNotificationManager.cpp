/*
 * Turns image addresses into tile documents and hands them to the tile updater, either at once or
 * scheduled for a delivery time. Init fetches the updater and turns on its notification queue.
 * Every public operation that uses the updater locks m_lock and returns early while it is null.
 * The private helpers assume that lock is held and the updater is set. The two title flags decide
 * whether a document asks for name branding, which block-and-text templates never get.
 */
#include "platform/WinUtils/Notification/TileNotificationManager.h"

#include "platform/WinUtils/Log/Logger.h"


namespace Veltrix::WinUtils::Notification {

using Log::Logger;

namespace {

constexpr int SquareImageTemplate = 0;
constexpr int WideImageTemplate = 10;

// Milliseconds since the epoch as decimal text, used only in the debug log.
std::string TimeText(std::chrono::system_clock::time_point time)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

} // namespace

void TileNotificationManager::Init()
{
    Logger::DebugT(Tag, "Init()");
    std::lock_guard lock(m_lock);
    m_tileUpdater = Runtime::TileUpdater::ForApplication();
    // ForApplication may give no updater; every later operation then does nothing.
    if (m_tileUpdater)
        m_tileUpdater->EnableNotificationQueue(true);
}

std::shared_ptr<Runtime::TileUpdater> TileNotificationManager::TileUpdater() const
{
    std::lock_guard lock(m_lock);
    return m_tileUpdater;
}

void TileNotificationManager::SetUseTileTitle(bool value)
{
    // Both flags are set, and UseTileTitle reports true only when both are.
    m_useMediumTileTitle = value;
    m_useWideTileTitle = value;
}

bool TileNotificationManager::IsBlockAndTextTemplate(int templateType, bool useTileTitle)
{
    const bool blockAndText = templateType == 14 || templateType == 15 || templateType == 22 || templateType == 25;
    if (blockAndText && useTileTitle)
        Logger::DebugT(Tag, "Cannot set name branding on ImageAndText tile templates");
    return blockAndText;
}

std::optional<Runtime::TileContent> TileNotificationManager::GetTileOutputScheme(const std::string& imageUri, int templateType,
                                                                                 bool useTileTitle)
{
    if (imageUri.empty()) {
        Logger::DebugT(Tag, "Image uri for template type {0} is not set", templateType);
        return std::nullopt;
    }
    // Branding starts as none. It becomes name only when a title is wanted and the template can
    // show it; a block-and-text template keeps none and logs why.
    Runtime::TileContent content{templateType, imageUri, "none"};
    if (useTileTitle && !IsBlockAndTextTemplate(templateType, useTileTitle))
        content.Branding = "name";
    return content;
}

// Under m_lock.
void TileNotificationManager::AddTileNotification(const Runtime::TileContent& content, std::optional<TimePoint> deliveryTime)
{
    // A scheduled notification is added even when the updater is disabled. Only an immediate
    // update checks IsEnabled, and it is skipped without a log line.
    if (deliveryTime) {
        m_tileUpdater->AddToSchedule(content, *deliveryTime);
        Logger::DebugT(Tag, "Tile notification added to schedule @ {0}", TimeText(*deliveryTime));
        return;
    }
    if (!m_tileUpdater->IsEnabled())
        return;
    m_tileUpdater->Update(content);
    Logger::DebugT(Tag, "Updated tile notification");
}

void TileNotificationManager::SetNotification(const std::string& mediumImageUri, const std::string& wideImageUri,
                                              std::optional<TimePoint> deliveryTime)
{
    std::lock_guard lock(m_lock);
    if (!m_tileUpdater)
        return;
    if (const auto medium = GetTileOutputScheme(mediumImageUri, SquareImageTemplate, m_useMediumTileTitle))
        AddTileNotification(*medium, deliveryTime);
    if (const auto wide = GetTileOutputScheme(wideImageUri, WideImageTemplate, m_useWideTileTitle))
        AddTileNotification(*wide, deliveryTime);
}

void TileNotificationManager::SetDefaultNotifications(const std::vector<std::string>& mediumImageUris,
                                                      const std::vector<std::string>& wideImageUris)
{
    Logger::DebugT(Tag, "Setting default flip tile notifications");
    // Documents are built before the lock is taken; the title flags are atomics and need no lock.
    std::vector<Runtime::TileContent> documents;
    for (const auto& uri : mediumImageUris) {
        if (auto document = GetTileOutputScheme(uri, SquareImageTemplate, m_useMediumTileTitle))
            documents.push_back(std::move(*document));
    }
    for (const auto& uri : wideImageUris) {
        if (auto document = GetTileOutputScheme(uri, WideImageTemplate, m_useWideTileTitle))
            documents.push_back(std::move(*document));
    }
    std::lock_guard lock(m_lock);
    if (!m_tileUpdater)
        return;
    // The tile is cleared before the new set goes in, so it ends up cleared even when every
    // address is empty and nothing is added.
    m_tileUpdater->Clear();
    for (const auto& document : documents)
        AddTileNotification(document, std::nullopt);
}

// Under m_lock.
void TileNotificationManager::RemoveScheduledNotifications()
{
    // Each scheduled notification is removed by its Id.
    for (const auto& scheduled : m_tileUpdater->GetScheduledTileNotifications())
        m_tileUpdater->RemoveFromSchedule(scheduled.Id);
}

void TileNotificationManager::RemoveNotifications()
{
    Logger::DebugT(Tag, "Removing tile notifications");
    std::lock_guard lock(m_lock);
    if (!m_tileUpdater)
        return;
    RemoveScheduledNotifications();
    // Scheduled notifications go first, then Clear removes what the tile shows now.
    m_tileUpdater->Clear();
}

} // namespace Veltrix::WinUtils::Notification
