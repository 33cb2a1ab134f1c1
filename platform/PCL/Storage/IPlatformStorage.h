#pragma once

#include "runtime/storage/IRandomAccessStream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace PlatformPCL::Storage {

// Package files for the portable core.
class IPlatformStorage {
public:
    virtual ~IPlatformStorage() = default;

    // The package file of the app address ("ms-appx:///..."), opened for reading; a
    // missing file fails with Runtime::PlatformException (HResults::FileNotFound).
    virtual QCoro::Task<std::unique_ptr<Runtime::IRandomAccessStream>> OpenStreamForReadAsync(std::string csvUri) = 0;
};

} // namespace PlatformPCL::Storage
