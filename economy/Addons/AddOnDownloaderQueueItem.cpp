/*
 * Builds queue items for the two download kinds. Each item gets the URI the downloader keys its
 * queue by, plus a GetInstallState closure that owns the add-on or gift. The install check
 * therefore works for as long as the item lives.
 */
#include "economy/Addons/AddOnDownloaderQueueItem.h"

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnGift.h"
#include "economy/Addons/DefaultStatusUpdateListener.h"
#include "economy/Addons/DummyStatusUpdateListener.h"

namespace Veltrix::Parlora::Addons {

std::shared_ptr<AddOnDownloaderQueueItem> AddOnDownloaderQueueItem::CreateForAddOn(const std::shared_ptr<AddOn>& addOn)
{
    auto item = std::make_shared<AddOnDownloaderQueueItem>();
    item->DownloadType = Addons::DownloadType::AddOn;
    item->Description = addOn->Description();
    item->AddOnUri = addOn->FullAnimationUrl();
    // Add-on items always report to a listener built on the same add-on.
    item->StatusUpdateListener = std::make_shared<DefaultStatusUpdateListener>(addOn);
    item->GetInstallState = [addOn] { return addOn->AddonInfoState(); };
    return item;
}

std::shared_ptr<AddOnDownloaderQueueItem> AddOnDownloaderQueueItem::CreateForAddOnGift(
    const std::shared_ptr<AddOnGift>& gift, std::shared_ptr<IDownloadStatusUpdateListener> listener)
{
    auto item = std::make_shared<AddOnDownloaderQueueItem>();
    item->DownloadType = Addons::DownloadType::Gift;
    item->Description = "Gift: " + gift->AddOn()->Description();
    item->AddOnUri = gift->FullAnimationUrl();
    // Without a given listener, a gift item gets a DummyStatusUpdateListener, so
    // StatusUpdateListener is never null.
    item->StatusUpdateListener = listener ? std::move(listener) : std::make_shared<DummyStatusUpdateListener>();
    item->GetInstallState = [gift] { return gift->AddonGiftInfoState(); };
    return item;
}

} // namespace Veltrix::Parlora::Addons
