/*
 * Sets up the start tile's flip cycle. It records the square image list and a zero position in
 * local settings, then clears the tile and enables its queue. Finally it sends one notification
 * per square picture, followed by one per wide picture.
 */
#include "platform/Utils/TileUtils.h"

#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/notifications/TileUpdater.h"

namespace Veltrix::Utils {

using WinUtils::Storage::IsolatedStorageProperty;

void TileUtils::CreateFlipTile(const std::vector<std::string>& imageUris,
                               const std::optional<std::vector<std::string>>& wideImageUris)
{
    IsolatedStorageProperty<std::optional<std::vector<std::string>>>("availableFlipTiles", std::nullopt).SetValue(imageUris);
    IsolatedStorageProperty<std::int32_t>("lastFlipTilePosition", 0).SetValue(0);
    const auto updater = Runtime::TileUpdater::ForApplication();
    // Clearing first keeps the previous cycle's pictures out of the new queue.
    updater->Clear();
    // With the queue on, each Update below joins the cycle instead of replacing the one before it.
    updater->EnableNotificationQueue(true);
    for (const auto& uri : imageUris)
        AddImageNotification(uri, SquareImageTemplate);
    if (!wideImageUris)
        return;
    for (const auto& uri : *wideImageUris)
        AddImageNotification(uri, WideImageTemplate);
}

void TileUtils::AddImageNotification(const std::string& imageUri, int templateType)
{
    Runtime::TileUpdater::ForApplication()->Update({templateType, imageUri, "name"});
}

} // namespace Veltrix::Utils
