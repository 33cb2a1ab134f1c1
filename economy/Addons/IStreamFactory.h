#pragma once

#include "runtime/storage/IRandomAccessStream.h"

#include <QCoro/QCoroTask>
#include <QImage>

#include <memory>
#include <string>

namespace Veltrix::Parlora::Addons {

// Opens the images of the add-ons that ship with the app. UI thread.
class IStreamFactory {
public:
    virtual ~IStreamFactory() = default;

    virtual QCoro::Task<std::shared_ptr<Runtime::IRandomAccessStream>> CreateBitmapImageSourceStream(std::string path) = 0;
    virtual QCoro::Task<QImage> CreateBitmapImage(std::string path) = 0;
};

} // namespace Veltrix::Parlora::Addons
