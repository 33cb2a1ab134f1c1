#pragma once

#include "economy/Addons/IStreamFactory.h"

namespace Veltrix::Parlora::Addons {

// Opens package images ("ms-appx://" followed by the path). A path that leaves the
// package folder, or a missing file, throws (ArgumentException, the storage's errors).
class BitmapImageSourceStreamFactory final : public IStreamFactory {
public:
    QCoro::Task<std::shared_ptr<Runtime::IRandomAccessStream>> CreateBitmapImageSourceStream(std::string path) override;
    // A null image when the file is no image.
    QCoro::Task<QImage> CreateBitmapImage(std::string path) override;
};

} // namespace Veltrix::Parlora::Addons
