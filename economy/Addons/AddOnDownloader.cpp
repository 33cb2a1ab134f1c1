/*
 * Bridges the background download service and the add-on states on the UI thread. The constructor
 * subscribes to every service event. Each handler logs, then hands a step to OnServiceEvent, which
 * moves to the UI thread, finds the URI's item in downloadQueueMap and calls its listener. The
 * item is dropped when extraction completes or either error arrives. The first
 * InitDownloaderServiceWithNewAddOnDataReceived requeues what the service still holds and resumes
 * it, and the shared alive flag keeps queued UI work from touching a destroyed downloader.
 */
#include "economy/Addons/AddOnDownloader.h"

#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnGift.h"
#include "economy/Addons/AddOnGiftExtensions.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "runtime/threading/UiThread.h"

#include <cmath>

namespace Veltrix::Parlora::Addons {

namespace {

using WinUtils::Log::Logger;

// Percent in log lines: halves to even.
long LoggedPercent(double progress)
{
    // Default rounding mode gives halves to even: 0.125 gives 12.5, then 12; 0.375 gives 37.5,
    // then 38.
    return static_cast<long>(std::nearbyint(progress * 100));
}

// Percent handed to the listeners: cut toward zero.
std::int32_t ListenerPercent(double progress)
{
    // The cast truncates, so 0.999 gives 99, and listeners see 100 only when the service reports
    // 1.0 or more.
    return static_cast<std::int32_t>(progress * 100);
}

} // namespace

// A null service is replaced by a default one, so service is never null after construction.
AddOnDownloader::AddOnDownloader(Catalogue catalogue, std::unique_ptr<AddonDownloaderService> service)
    : catalogue(std::move(catalogue)), service(service ? std::move(service) : std::make_unique<AddonDownloaderService>())
{
    auto& s = *this->service;
    connections.emplace_back(s.AddonPending.connect([this](const AddonProgressEventArgs& e) {
        Logger::DebugT(TAG, "Addon Pending ({0}%): {1}", LoggedPercent(e.Progress), e.AddonUri);
        // Pending and progress events keep the item queued, because more events for the same URI
        // follow.
        OnServiceEvent(e.AddonUri, [](auto& item) { item.StatusUpdateListener->OnPending(); }, false);
    }));
    connections.emplace_back(s.AddonDownloadProgress.connect([this](const AddonProgressEventArgs& e) {
        Logger::DebugT(TAG, "Addon Download Progress ({0}%): {1}", LoggedPercent(e.Progress), e.AddonUri);
        const auto percent = ListenerPercent(e.Progress);
        OnServiceEvent(e.AddonUri, [percent](auto& item) { item.StatusUpdateListener->OnProgressChange(percent, false); }, false);
    }));
    connections.emplace_back(s.AddonDownloadCompleted.connect([this](const AddonProgressEventArgs& e) {
        Logger::DebugT(TAG, "Download completed: {0}", e.AddonUri);
        OnServiceEvent(e.AddonUri, [](auto& item) { item.StatusUpdateListener->OnProgressChange(0, true); }, false);
    }));
    connections.emplace_back(s.AddonExtractProgress.connect([this](const AddonProgressEventArgs& e) {
        // Logs only when the rounded percent is a multiple of ten; the listener still receives
        // every event.
        if (LoggedPercent(e.Progress) % 10 == 0)
            Logger::DebugT(TAG, "Addon Extract Progress ({0}%): {1}", LoggedPercent(e.Progress), e.AddonUri);
        const auto percent = ListenerPercent(e.Progress);
        OnServiceEvent(e.AddonUri, [percent](auto& item) { item.StatusUpdateListener->OnProgressChange(percent, true); }, false);
    }));
    connections.emplace_back(s.AddonExtractCompleted.connect([this](const AddonProgressEventArgs& e) {
        Logger::DebugT(TAG, "Addon Extract Completed: {0}", e.AddonUri);
        // Completion and both errors erase the item before its listener runs. A later Enqueue of
        // the same URI then starts a new service download instead of only swapping the listener.
        OnServiceEvent(e.AddonUri, [](auto& item) { item.StatusUpdateListener->OnFinished(); }, true);
    }));
    connections.emplace_back(s.AddonDownloadError.connect([this](const AddonErrorEventArgs& e) {
        // A download the network failed is a warning; anything else stays an error.
        WinUtils::Web::RequestFailure::Log(TAG, e.Exception, "Downloading the add-on " + e.AddonUri);
        OnServiceEvent(e.AddonUri, [error = e.Exception](auto& item) { item.StatusUpdateListener->OnError(error); }, true);
    }));
    connections.emplace_back(s.AddonExtractError.connect([this](const AddonErrorEventArgs& e) {
        Logger::ErrorT(TAG, e.Exception, "Error extracting addon: {0}", e.AddonUri);
        OnServiceEvent(e.AddonUri, [error = e.Exception](auto& item) { item.StatusUpdateListener->OnError(error); }, true);
    }));
}

// The flag is cleared first, so UI-thread tasks still queued return early. The connections go
// next, so no further events reach this object, and the service is destroyed last.
AddOnDownloader::~AddOnDownloader()
{
    *alive = false;
    connections.clear();
    service.reset();
}

// Any thread (the service's).
void AddOnDownloader::OnServiceEvent(const std::string& uri, Handler handler, bool removeItem)
{
    // Only a weak reference is captured: once the downloader is gone, lock yields null; while it
    // is torn down, the flag reads false.
    std::weak_ptr<bool> living = alive;
    Runtime::CallOnUiThread([this, living, uri, handler = std::move(handler), removeItem] {
        const auto token = living.lock();
        if (!token || !*token)
            return;
        const auto found = downloadQueueMap.find(uri);
        if (found == downloadQueueMap.end()) {
            Logger::ErrorT(TAG, "ERROR: AddonUri not found in DownloadQueueMap: {0}", uri);
            return;
        }
        // The shared item is copied out before erase, so it stays alive for the handler.
        const auto item = found->second;
        if (removeItem)
            downloadQueueMap.erase(found);
        handler(*item);
    });
}

// Returns false only when the files are already installed. For a URI already queued, the existing
// item takes the new listener, so the newest caller hears the remaining events, and the service is
// not asked again.
bool AddOnDownloader::Enqueue(std::shared_ptr<AddOnDownloaderQueueItem> item)
{
    Logger::DebugT(TAG, "Enqueuing addon '{0}'...", item->Description);
    if (item->GetInstallState() == AddonInfoState::Installed) {
        Logger::WarnT(TAG, "Addon '{0}' already installed!", item->Description);
        return false;
    }
    if (const auto found = downloadQueueMap.find(item->AddOnUri); found != downloadQueueMap.end()) {
        found->second->StatusUpdateListener = item->StatusUpdateListener;
        Logger::WarnT(TAG, "Addon '{0}' already in download queue map! Uri: {1}", item->Description, item->AddOnUri);
        return true;
    }
    downloadQueueMap[item->AddOnUri] = item;
    service->EnqueueAddonDownload(item->AddOnUri);
    return true;
}

void AddOnDownloader::InitDownloaderServiceWithNewAddOnDataReceived()
{
    // Discovery and resume run once per downloader; later calls only raise Initialized.
    if (!first_time_init_download_service) {
        Initialized();
        return;
    }
    first_time_init_download_service = false;
    std::weak_ptr<bool> living = alive;
    // The service waits for its tasks before it goes, so it outlives this one.
    AddonDownloaderService* tasks = service.get();
    // Enumeration runs as a service task off the UI thread, and its result returns to the UI
    // thread under the alive check.
    tasks->RunTask([this, living, tasks] {
        Logger::DebugT(TAG, "Enumerating active downloads ...");
        tasks->EnumerateActiveDownloads();
        auto uris = tasks->getDiscoveredDownloadAndExtractUris();
        Logger::DebugT(TAG, "Init: Discovered {0} background AddOn downloads and extract jobs.", uris.size());
        Runtime::CallOnUiThread([this, living, uris = std::move(uris)] {
            const auto token = living.lock();
            if (token && *token)
                RequeueDiscovered(uris);
        });
    });
}

void AddOnDownloader::RequeueDiscovered(const std::vector<std::string>& uris)
{
    // Each add-on is indexed by its own archive address and by its gift's, so a leftover URI can
    // match either kind.
    std::map<std::string, std::shared_ptr<AddOn>> byUrl;
    std::map<std::string, std::shared_ptr<AddOnGift>> giftsByUrl;
    const auto addOns = catalogue ? catalogue() : std::map<std::string, std::shared_ptr<AddOn>>{};
    for (const auto& [id, addOn] : addOns) {
        byUrl[addOn->FullAnimationUrl()] = addOn;
        auto gift = std::make_shared<AddOnGift>(addOn);
        giftsByUrl[gift->FullAnimationUrl()] = gift;
    }
    Logger::DebugT(TAG, "Init: Got {0} AddOns from AddOnManager.", addOns.size());
    for (const std::string& uri : uris) {
        if (const auto addOn = byUrl.find(uri); addOn != byUrl.end()) {
            Logger::DebugT(TAG, "Init: Re-queueing AddOn download: {0}", uri);
            auto item = AddOnDownloaderQueueItem::CreateForAddOn(addOn->second);
            downloadQueueMap[uri] = item;
            // Add-on items announce pending at once. Gift items get a null listener, so they fall
            // back to the dummy listener and are not announced.
            item->StatusUpdateListener->OnPending();
        } else if (const auto gift = giftsByUrl.find(uri); gift != giftsByUrl.end()) {
            Logger::DebugT(TAG, "Init: Re-queueing AddOn Gift download: {0}", uri);
            downloadQueueMap[uri] = AddOnDownloaderQueueItem::CreateForAddOnGift(gift->second, nullptr);
        } else {
            // An unmatched URI stays out of the queue, so its later events reach the not-found
            // branch of OnServiceEvent.
            Logger::DebugT(TAG, "Init: Cancelling AddOn download: {0}", uri);
        }
    }
    // Initialized is raised before resuming; the end of the resume is reported separately as
    // DownloadsResumed.
    Initialized();
    std::weak_ptr<bool> living = alive;
    AddonDownloaderService* tasks = service.get();
    tasks->RunTask([this, living, tasks] {
        tasks->ResumeActiveDownloads([this, living] {
            Runtime::CallOnUiThread([this, living] {
                const auto token = living.lock();
                if (token && *token)
                    DownloadsResumed();
            });
        });
    });
}

void AddOnDownloader::CancelAddonDownloadsBasedOnNewAddOnDataReceived()
{
    Logger::DebugT(TAG, "New AddOn Data received ...");
    std::set<std::string> known;
    const auto addOns = catalogue ? catalogue() : std::map<std::string, std::shared_ptr<AddOn>>{};
    for (const auto& [id, addOn] : addOns) {
        known.insert(addOn->FullAnimationUrl());
        known.insert(AddOnGift(addOn).FullAnimationUrl());
    }
    for (const std::string& uri : service->getDiscoveredDownloadAndExtractUris()) {
        if (known.contains(uri))
            continue;
        // The log wording depends only on whether the gifts folder directly precedes the file
        // name.
        if (AddOnGiftExtensions::IsGiftUri(uri))
            Logger::DebugT(TAG, "New AddOn Data: Cancelling AddOn Gift download: {0}", uri);
        else
            Logger::DebugT(TAG, "New AddOn Data: Cancelling AddOn download: {0}", uri);
    }
}

} // namespace Veltrix::Parlora::Addons
