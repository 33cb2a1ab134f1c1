#pragma once

#include "runtime/storage/IRandomAccessStream.h"

#include <optional>
#include <string>
#include <string_view>

namespace Veltrix::Gleamnet::Promo::GridHtml {

// The cached image of the promotion button: "grid_button.png" in the local folder. Only a
// picture is kept there: a body that does not decode as one is never stored.
// Blocking file I/O and decoding: call it on a pool thread.
class GridButtonCacheHelper {
public:
    GridButtonCacheHelper() = delete;

    static constexpr std::string_view Tag = "GridButtonCacheHelper";
    static constexpr std::string_view GridButtonFileName = "grid_button.png";

    // The cached file's app-data address ("ms-appdata:///local/grid_button.png"), which
    // the app's file and picture loaders resolve inside the local folder; none when there
    // is no cached file. A cached file that does not decode as a picture is deleted, which
    // the log says at info level, and gives none.
    static std::optional<std::string> GetGridButtonUri();
    // Why the stream's bytes (read from its start) are no picture, in the image decoder's
    // words ("Unsupported image format") or as cut short ("a JPEG picture cut short", see
    // PictureEnd); none when they are a whole picture and decode as one.
    static std::optional<std::string> PictureProblem(Runtime::IRandomAccessStream& stream);
    // Writes the stream to the cache file (through a temporary file renamed into place,
    // so a crash leaves the old image or the new one) and gives its address; none
    // when that fails, which it logs (a disk without room as a warning).
    static std::optional<std::string> SaveGridButton(Runtime::IRandomAccessStream& stream);
    static void DeleteGridButton();
};

} // namespace Veltrix::Gleamnet::Promo::GridHtml
