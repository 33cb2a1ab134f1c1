#pragma once

#include "economy/Addons/AddOnState.h"
#include "economy/Addons/DownloadType.h"
#include "economy/Addons/IDownloadStatusUpdateListener.h"

#include <functional>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Addons {

class AddOn;
class AddOnGift;

// One installation in progress: the archive address, what follows it and how to ask
// whether it is installed.
struct AddOnDownloaderQueueItem {
    Addons::DownloadType DownloadType = Addons::DownloadType::AddOn;
    std::string Description;
    std::string AddOnUri;
    std::shared_ptr<IDownloadStatusUpdateListener> StatusUpdateListener;
    std::function<AddonInfoState()> GetInstallState;

    // Followed by a DefaultStatusUpdateListener of the add-on.
    static std::shared_ptr<AddOnDownloaderQueueItem> CreateForAddOn(const std::shared_ptr<AddOn>& addOn);
    // Followed by the listener given, or by nothing.
    static std::shared_ptr<AddOnDownloaderQueueItem> CreateForAddOnGift(const std::shared_ptr<AddOnGift>& gift,
                                                                        std::shared_ptr<IDownloadStatusUpdateListener> listener);
};

} // namespace Veltrix::Parlora::Addons
