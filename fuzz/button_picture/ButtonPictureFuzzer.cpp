// Feeds arbitrary bytes to the check of whether a downloaded picture reaches its end, as
// each format it reads. It may only answer; and bytes that reach their end still do with
// more bytes after them (the input twice), as a reader that looked past the end of what it
// was given would not.

#include "network/Promo/GridHtml/PictureEnd.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Veltrix::Gleamnet::Promo::GridHtml::PictureEnd;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string_view format : {"png", "jpeg", "gif", "bmp", "xbm"}) {
        if (PictureEnd::Problem(format, bytes))
            continue;
        if (PictureEnd::Problem(format, std::string(bytes) + std::string(bytes)))
            std::abort();
    }
    return 0;
}
