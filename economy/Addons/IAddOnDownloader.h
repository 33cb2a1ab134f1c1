#pragma once

#include "economy/Addons/AddOnDownloaderQueueItem.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace Veltrix::Parlora::Addons {

// What the add-on manager asks of the installer. UI thread.
class IAddOnDownloader {
public:
    virtual ~IAddOnDownloader() = default;

    // Queues an installation; false when the add-on is installed already.
    virtual bool Enqueue(std::shared_ptr<AddOnDownloaderQueueItem> item) = 0;
    // Called after every catalogue set-up; raises Initialized once ready.
    virtual void InitDownloaderServiceWithNewAddOnDataReceived() = 0;

    boost::signals2::signal<void()> Initialized;
    boost::signals2::signal<void()> DownloadsResumed;
};

} // namespace Veltrix::Parlora::Addons
