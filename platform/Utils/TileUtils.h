#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Utils {

// The start tile's flip behaviour: one image notification per square and wide picture,
// which the tile's queue cycles through. Remembers the square list ("availableFlipTiles")
// and resets the position ("lastFlipTilePosition") in the local settings. Any thread.
class TileUtils {
public:
    TileUtils() = delete;

    static constexpr int SquareImageTemplate = 0;
    static constexpr int WideImageTemplate = 10;

    // No wide list: only square notifications.
    static void CreateFlipTile(const std::vector<std::string>& imageUris,
                               const std::optional<std::vector<std::string>>& wideImageUris);

private:
    static void AddImageNotification(const std::string& imageUri, int templateType);
};

} // namespace Veltrix::Utils
