#pragma once

#include "platform/PCL/Storage/IPlatformStorage.h"

namespace PlatformPCL::Storage {

// IPlatformStorage over the app's storage (Veltrix::Utils::FileUtils). Any thread; the
// stream is opened on the pool.
class PlatformStorage final : public IPlatformStorage {
public:
    // The one instance.
    static std::shared_ptr<PlatformStorage> Instance();

    QCoro::Task<std::unique_ptr<Runtime::IRandomAccessStream>> OpenStreamForReadAsync(std::string csvUri) override;
};

} // namespace PlatformPCL::Storage
