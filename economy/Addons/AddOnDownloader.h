#pragma once

#include "economy/Addons/AddonDownloaderService.h"
#include "economy/Addons/IAddOnDownloader.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Veltrix::Parlora::Addons {

class AddOn;

// Keeps the queue of add-ons being installed and turns the service's events into
// add-on states through each item's listener. The service raises its events on worker
// threads; each is handed to the UI thread before it touches the queue or an add-on.
// UI thread.
class AddOnDownloader final : public IAddOnDownloader {
public:
    static constexpr const char* TAG = "AddOnDownloader";
    using Catalogue = std::function<std::map<std::string, std::shared_ptr<AddOn>>()>;

    // `catalogue` gives the manager's add-ons (read on the UI thread).
    explicit AddOnDownloader(Catalogue catalogue, std::unique_ptr<AddonDownloaderService> service = nullptr);
    ~AddOnDownloader() override;

    bool Enqueue(std::shared_ptr<AddOnDownloaderQueueItem> item) override;
    // The first call resumes what an earlier run left (extractions first, then the
    // downloads); later calls only raise Initialized.
    void InitDownloaderServiceWithNewAddOnDataReceived() override;
    // Logs the waiting downloads and extractions that no catalogue add-on or gift matches.
    void CancelAddonDownloadsBasedOnNewAddOnDataReceived();

    const std::map<std::string, std::shared_ptr<AddOnDownloaderQueueItem>>& DownloadQueueMap() const { return downloadQueueMap; }
    AddonDownloaderService& Service() { return *service; }

private:
    using Handler = std::function<void(AddOnDownloaderQueueItem&)>;

    // Runs on the UI thread with the URI's queue item, if any.
    void OnServiceEvent(const std::string& uri, Handler handler, bool removeItem);
    // UI thread, once the service listed what an earlier run left.
    void RequeueDiscovered(const std::vector<std::string>& uris);

    Catalogue catalogue;
    std::unique_ptr<AddonDownloaderService> service;
    std::map<std::string, std::shared_ptr<AddOnDownloaderQueueItem>> downloadQueueMap;
    bool first_time_init_download_service = true;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::vector<boost::signals2::scoped_connection> connections;
};

} // namespace Veltrix::Parlora::Addons
