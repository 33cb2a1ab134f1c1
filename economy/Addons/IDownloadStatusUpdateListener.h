#pragma once

#include <cstdint>
#include <exception>

namespace Veltrix::Parlora::Addons {

// Follows one add-on installation. Called on the UI thread.
class IDownloadStatusUpdateListener {
public:
    virtual ~IDownloadStatusUpdateListener() = default;

    virtual void OnStarted() = 0;
    virtual void OnPending() = 0;
    virtual void OnProgressChange(std::int32_t percent, bool isExtracting) = 0;
    virtual void OnFinished() = 0;
    virtual void OnCanceled() = 0;
    virtual void OnError(std::exception_ptr error) = 0;
};

} // namespace Veltrix::Parlora::Addons
