#include "economy/Addons/BitmapImageSourceStreamFactory.h"

#include "runtime/storage/FileRandomAccessStream.h"
#include "runtime/storage/StorageAddress.h"

#include <QString>

namespace Veltrix::Parlora::Addons {

QCoro::Task<std::shared_ptr<Runtime::IRandomAccessStream>> BitmapImageSourceStreamFactory::CreateBitmapImageSourceStream(
    std::string path)
{
    const auto file = Runtime::StorageAddress::ToPath("ms-appx://" + path);
    co_return std::shared_ptr<Runtime::IRandomAccessStream>(
        Runtime::FileRandomAccessStream::Open(file, Runtime::FileRandomAccessStream::Mode::Read));
}

QCoro::Task<QImage> BitmapImageSourceStreamFactory::CreateBitmapImage(std::string path)
{
    const auto file = Runtime::StorageAddress::ToPath("ms-appx://" + path);
    // QImage's file constructor gives a null image instead of throwing when the file cannot be
    // decoded.
    co_return QImage(QString::fromStdString(file.string()));
}

} // namespace Veltrix::Parlora::Addons
