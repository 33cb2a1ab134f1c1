#pragma once

#include "runtime/storage/IRandomAccessStream.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace Veltrix::Parlora::Addons {

// One frame of a packaged add-on: where its image goes and the image itself.
struct AddonFrame {
    // Each value is truncated toward zero.
    AddonFrame(double x, double y, double width, double height)
        : X(static_cast<std::int32_t>(x)), Y(static_cast<std::int32_t>(y)), Width(static_cast<std::int32_t>(width)),
          Height(static_cast<std::int32_t>(height))
    {
    }

    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::shared_ptr<Runtime::IRandomAccessStream> Stream;
    QImage BitmapImage;
};

} // namespace Veltrix::Parlora::Addons
