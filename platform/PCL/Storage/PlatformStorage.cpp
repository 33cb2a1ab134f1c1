/*
 * Serves package files by forwarding each open request to the app's file utilities, through one
 * shared instance.
 */
#include "platform/PCL/Storage/PlatformStorage.h"

#include "platform/Utils/FileUtils.h"

namespace PlatformPCL::Storage {

std::shared_ptr<PlatformStorage> PlatformStorage::Instance()
{
    static const auto instance = std::make_shared<PlatformStorage>();
    return instance;
}

QCoro::Task<std::unique_ptr<Runtime::IRandomAccessStream>> PlatformStorage::OpenStreamForReadAsync(std::string csvUri)
{
    // The utility's task is returned as it is; this method is not itself a coroutine.
    return Veltrix::Utils::FileUtils::GetFileStreamAsync(std::move(csvUri));
}

} // namespace PlatformPCL::Storage
