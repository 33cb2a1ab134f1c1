/*
 * Drives the add-on install path against a fake HTTP back end. An AddOnDownloader is built over a
 * one-entry catalogue holding the "hat" add-on. It downloads the add-on's archive, the service
 * extracts it, and the add-on's state moves to READY or INSTALL_ERROR, each change announced on
 * ADDONS_CHANGED and captured by ChangeRecorder. The store height, download base URL and zip
 * limits live in process-wide singletons, so the fixture sets them in SetUp and resets them in
 * TearDown. Further tests cover stopping mid-transfer, recovery after a restart, throttled
 * progress announcements on a virtual clock, and stalled downloads that must not hold pool
 * threads.
 */
#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnChangeEvent.h"
#include "economy/Addons/AddOnDownloader.h"
#include "economy/Addons/AddonDownloaderService.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/DefaultStatusUpdateListener.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Events/IEventListener.h"
#include "platform/WinUtils/Web/BackgroundDownloader.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/economy/AddonTestArchive.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"

#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>
#include <sstream>

namespace fs = std::filesystem;
using namespace Veltrix::Parlora::Addons;
using Veltrix::Parlora::Events::CommonEvents;
using Veltrix::Parlora::Events::EventBus;
using Veltrix::Parlora::Events::EventData;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;

namespace {

// Reads the whole file in binary mode. A file that cannot be opened yields an empty string,
// because inserting a buffer that gives no characters only sets the failbit on the stringstream.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Writes the entries to a temporary zip named by the process id, returns the file's bytes and
// deletes it, so a fake reply body can carry a real archive.
std::string ArchiveBytes(const std::vector<Tests::ArchiveEntry>& entries)
{
    const fs::path path = fs::temp_directory_path() / ("mimblet-test-" + std::to_string(::getpid()) + ".zip");
    Tests::WriteArchive(path, entries);
    std::string bytes = ReadFile(path);
    fs::remove(path);
    return bytes;
}

// Both entries sit under blink/hat, where the first test expects the extracted 0.png to appear
// below ExtractedAddonsFolder().
const std::vector<Tests::ArchiveEntry> GoodArchive = {{"blink/hat/0.png", "png", std::nullopt},
                                                      {"blink/hat/coordsIpad.csv", "1,2,3,4", std::nullopt}};

// Keeps the state of every add-on named in each event it receives, in arrival order, so tests can
// check the last announced state or count the announcements.
class ChangeRecorder : public Veltrix::Parlora::Events::IEventListener {
public:
    void OnEvent(std::int32_t, const EventData& data) override
    {
        // As<> gives null for data of any other type, so such events add nothing to States.
        if (const auto* changes = data.As<std::vector<AddOnChangeEvent>>())
            for (const auto& change : *changes)
                States.push_back(change.AddOn->State());
    }
    std::vector<AddOnState> States;
};

class AddonInstallTest : public ::testing::Test {
protected:
    // With height 960 and the server root as download base, the hat's archive is requested under
    // /anims/hat.960.a.1.zip, the route the tests register. A grid_cache.json holding "{}" is
    // written to the local folder, so later tests can check that no archive entry or archive name
    // overwrote it.
    void SetUp() override
    {
        StoreInventory::Instance().SetHeight(960);
        StoreInventory::Instance().SetDlBaseUrl(m_server.Url("/"));
        m_hat->SetId("hat");
        m_hat->SetDescription("Hat");
        m_hat->SetAnimationFolder("anims");
        m_hat->SetAnimationUrls("1.zip");
        m_hat->SetState(AddOnState::PENDING_INSTALL);
        fs::create_directories(Runtime::StorageRoots::LocalFolder());
        std::ofstream(Runtime::StorageRoots::LocalFolder() / "grid_cache.json") << "{}";
        EventBus::Instance().AddListener(CommonEvents::ADDONS_CHANGED, m_changes);
    }
    // Every setting changed here is process-wide and would otherwise leak into the next test;
    // RemoveAllListeners also drops m_changes from the bus.
    void TearDown() override
    {
        EventBus::Instance().RemoveAllListeners();
        StoreInventory::Instance().SetHeight(0);
        StoreInventory::Instance().SetDlBaseUrl(std::nullopt);
        AddonDownloaderService::SetZipLimits({});
    }

    // The catalogue callback hands out the fixture's own m_hat, so every state change the
    // downloader makes is visible through m_hat.
    std::unique_ptr<AddOnDownloader> MakeDownloader()
    {
        return std::make_unique<AddOnDownloader>([this] { return std::map<std::string, std::shared_ptr<AddOn>>{{"hat", m_hat}}; });
    }

    // Returns what PumpUntil returns: true once m_hat has reached state while events are being
    // pumped.
    bool Settled(AddOnState state)
    {
        return RuntimeTests::PumpUntil([&] { return m_hat->State() == state; });
    }

    Tests::TempSettings m_settings;
    FakeBackEnd m_server;
    std::shared_ptr<AddOn> m_hat = std::make_shared<AddOn>();
    std::shared_ptr<ChangeRecorder> m_changes = std::make_shared<ChangeRecorder>();
};

// A good archive ends READY at 100 %. It is extracted, its zip is removed, both queues are empty,
// and the last announcement is READY. After that, Enqueue refuses the installed add-on.
TEST_F(AddonInstallTest, GoodArchive_IsDownloadedExtractedAndRecorded)
{
    m_server.On("GET", "/anims/hat.960.a.1.zip").Reply(FakeReply(200, ArchiveBytes(GoodArchive), "application/zip"));
    auto downloader = MakeDownloader();

    EXPECT_TRUE(downloader->Enqueue(AddOnDownloaderQueueItem::CreateForAddOn(m_hat)));

    ASSERT_TRUE(Settled(AddOnState::READY));
    EXPECT_EQ(m_hat->InstallProgress(), 100);
    EXPECT_EQ(m_hat->AddonInfoState(), AddonInfoState::Installed);
    EXPECT_TRUE(fs::exists(AddonInfoParser::ExtractedAddonsFolder() / "blink" / "hat" / "0.png"));
    EXPECT_FALSE(fs::exists(AddonDownloaderService::ArchivePath(m_hat->FullAnimationUrl())));
    EXPECT_TRUE(AddonDownloaderService::ExtractQueue().empty());
    EXPECT_TRUE(downloader->DownloadQueueMap().empty());
    ASSERT_FALSE(m_changes->States.empty());
    EXPECT_EQ(m_changes->States.back(), AddOnState::READY);
    // Installed now: not queued again
    EXPECT_FALSE(downloader->Enqueue(AddOnDownloaderQueueItem::CreateForAddOn(m_hat)));
}

// Each case must end the same way: INSTALL_ERROR, no archive left on disk, an empty extract queue,
// nothing extracted and grid_cache.json still "{}". The limits are set so that the 1001-byte entry
// in the oversized case goes over one of them.
TEST_F(AddonInstallTest, FailedDownloadsAndHostileArchives_EndInInstallError)
{
    AddonDownloaderService::SetZipLimits({100, 1000, 5000});
    const struct {
        const char* what;
        FakeReply reply;
    } cases[] = {
        {"missing", FakeReply(404, "no such add-on")},
        {"server error", FakeReply(500, "busy")},
        {"not an archive", FakeReply(200, "<html>sorry</html>", "text/html")},
        {"escaping entry", FakeReply(200, ArchiveBytes({{"blink/hat/0.png", "png", std::nullopt},
                                                        {"../grid_cache.json", "owned", std::nullopt}}))},
        {"link entry", FakeReply(200, ArchiveBytes({{"blink/hat/0.png", "../../../grid_cache.json", S_IFLNK | 0777}}))},
        {"oversized entry", FakeReply(200, ArchiveBytes({{"blink/hat/0.png", std::string(1001, 'x'), std::nullopt}}))},
    };
    // One downloader serves every case. Each round therefore ends only after its DownloadQueueMap
    // is empty, so no item carries over into the next round.
    auto downloader = MakeDownloader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the routes first means only this case's reply answers the archive request.
        m_server.ClearRoutes();
        m_server.On("GET", "/anims/hat.960.a.1.zip").Reply(c.reply);
        // Sets the state back to PENDING_INSTALL, so every round starts from the state the first
        // one had.
        m_hat->SetState(AddOnState::PENDING_INSTALL);
        ASSERT_TRUE(downloader->Enqueue(AddOnDownloaderQueueItem::CreateForAddOn(m_hat)));
        ASSERT_TRUE(Settled(AddOnState::INSTALL_ERROR));
        EXPECT_TRUE(m_hat->InstallError());
        // The archive is deleted and leaves the extract queue right after the error
        const fs::path archive = AddonDownloaderService::ArchivePath(m_hat->FullAnimationUrl());
        // Polled rather than checked once, since the removal and the dequeue may trail the change
        // to INSTALL_ERROR.
        EXPECT_TRUE(RuntimeTests::PumpUntil(
            [&] { return !fs::exists(archive) && AddonDownloaderService::ExtractQueue().empty(); }));
        EXPECT_EQ(m_hat->AddonInfoState(), AddonInfoState::NotInstalled);
        EXPECT_EQ(ReadFile(Runtime::StorageRoots::LocalFolder() / "grid_cache.json"), "{}");
        EXPECT_FALSE(fs::exists(AddonInfoParser::ExtractedAddonsFolder() / "blink" / "hat" / "0.png"));
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return downloader->DownloadQueueMap().empty(); }));
    }
}

// The reply is held back for 20 s, so the transfer is still running when the downloader is
// destroyed. The destruction must end within 5 s, and the transfer must stay recorded in the local
// folder.
TEST_F(AddonInstallTest, Stopping_EndsADownloadUnderWayAndKeepsItForTheNextStart)
{
    m_server.On("GET", "/anims/hat.960.a.1.zip").Reply(FakeReply(200, "late").Delayed(std::chrono::seconds(20)));
    auto downloader = MakeDownloader();
    ASSERT_TRUE(downloader->Enqueue(AddOnDownloaderQueueItem::CreateForAddOn(m_hat)));
    // Waiting for the request ensures the transfer is really under way before stopping.
    ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(5)));

    // The app stopping does not wait for the transfer to end
    auto stopping = std::async(std::launch::async, [&] { downloader.reset(); });
    ASSERT_EQ(stopping.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // A fresh BackgroundDownloader on the same folder sees exactly one current download, the one
    // left behind.
    EXPECT_EQ(Veltrix::WinUtils::Web::BackgroundDownloader(Runtime::StorageRoots::LocalFolder()).GetCurrentDownloads().size(), 1u);
}

// An animation URL whose name climbs out of the archive folder must fail without sending any
// request and without touching grid_cache.json.
TEST_F(AddonInstallTest, ArchiveNameThatIsNoArchiveName_IsNeverDownloaded)
{
    m_hat->SetAnimationUrls("1.zip/../../grid_cache.json");
    auto downloader = MakeDownloader();
    ASSERT_TRUE(downloader->Enqueue(AddOnDownloaderQueueItem::CreateForAddOn(m_hat)));
    ASSERT_TRUE(Settled(AddOnState::INSTALL_ERROR));
    EXPECT_EQ(m_server.RequestCount(), 0u);
    EXPECT_EQ(ReadFile(Runtime::StorageRoots::LocalFolder() / "grid_cache.json"), "{}");
}

TEST_F(AddonInstallTest, Restart_ExtractsWaitingArchivesBeforeReattachingDownloads)
{
    // Given an archive downloaded before the restart and still waiting for extraction,
    // and a download of another add-on left unfinished
    const std::string url = m_hat->FullAnimationUrl();
    // Puts a finished archive at its archive path and queues it for extraction, as a run that
    // ended before extracting would have left it.
    Tests::WriteArchive(AddonDownloaderService::ArchivePath(url), GoodArchive);
    AddonDownloaderService::AddUriToExtractQueue(url);
    const std::string otherUrl = m_server.Url("/anims/cap.960.a.1.zip");
    {
        // This downloader is scoped so it is destroyed right after creating the cap download,
        // leaving that download recorded in the folder for the next downloader to reattach.
        Veltrix::WinUtils::Web::BackgroundDownloader earlier(Runtime::StorageRoots::LocalFolder());
        earlier.CreateDownload(otherUrl, AddonDownloaderService::ArchivePath(otherUrl));
    }
    std::atomic<bool> extractedFirst = false;
    // When the cap request arrives, the handler records whether the hat is already installed. That
    // shows whether the waiting archive was extracted before downloads were resumed.
    m_server.On("GET", "/anims/cap.960.a.1.zip").Respond([&](const TestSupport::RecordedRequest&) {
        extractedFirst = AddonInfoParser::IsAddOnInstalled("hat", 1) == AddonInfoState::Installed;
        return FakeReply(200, ArchiveBytes({{"blink/cap/0.png", "png", std::nullopt}}));
    });
    auto downloader = MakeDownloader();
    bool initialized = false;
    bool resumed = false;
    downloader->Initialized.connect([&] { initialized = true; });
    downloader->DownloadsResumed.connect([&] { resumed = true; });

    // The expected order is: Initialized, the hat's waiting archive extracted (READY), then
    // DownloadsResumed with the cap transfer continued and extracted too.
    downloader->InitDownloaderServiceWithNewAddOnDataReceived();

    // Then the catalogue add-on shows as pending, is extracted, and only then the
    // unfinished download is continued (and extracted, though no catalogue entry has it)
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return resumed; }));
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(extractedFirst);
    EXPECT_EQ(m_hat->State(), AddOnState::READY);
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("cap", 1), AddonInfoState::Installed);
    EXPECT_TRUE(AddonDownloaderService::ExtractQueue().empty());
    EXPECT_FALSE(fs::exists(AddonDownloaderService::ArchivePath(url)));
}

// The process clock is swapped for a virtual one, so announcement timing depends only on Advance.
// Progress and state are always updated. Announcements are throttled: a call 100 ms after the
// first is not announced, one 251 ms after it is, and OnFinished always is, giving counts of 1, 2
// and 3.
TEST_F(AddonInstallTest, ProgressAnnouncements_AreThrottledOnTheProcessClock)
{
    auto clock = std::make_shared<Runtime::VirtualClock>();
    auto previous = Runtime::Clock::SetCurrent(clock);
    DefaultStatusUpdateListener listener(m_hat);
    listener.OnProgressChange(10, false);
    clock->Advance(std::chrono::milliseconds(100));
    listener.OnProgressChange(20, false);
    EXPECT_EQ(m_hat->InstallProgress(), 20);
    EXPECT_EQ(m_hat->State(), AddOnState::DOWNLOADING);
    EXPECT_EQ(m_changes->States.size(), 1u);
    clock->Advance(std::chrono::milliseconds(151));
    // Passing true as the second argument moves the add-on to EXTRACTING, as the check below
    // expects.
    listener.OnProgressChange(30, true);
    EXPECT_EQ(m_changes->States.size(), 2u);
    EXPECT_EQ(m_hat->State(), AddOnState::EXTRACTING);
    listener.OnFinished(); // never throttled
    EXPECT_EQ(m_changes->States.size(), 3u);
    EXPECT_TRUE(listener.IsFinished());
    // Restores the clock that was current before, since the clock is shared by the whole process.
    Runtime::Clock::SetCurrent(previous);
}

} // namespace

// Downloads under way hold no pool thread: more of them than the pool has threads, all
// stalled by the server, still leave the pool free for other work.
TEST_F(AddonInstallTest, StalledDownloads_LeaveThePoolFree)
{
    // At least 12 downloads, and at least 4 more than QThread::idealThreadCount(), so there are
    // more stalled transfers than that thread count.
    const int downloads = std::max(12, QThread::idealThreadCount() + 4);
    auto service = std::make_unique<AddonDownloaderService>();
    std::atomic<int> errors = 0;
    service->AddonDownloadError.connect([&](const AddonErrorEventArgs&) { ++errors; });
    for (int i = 0; i < downloads; ++i) {
        const std::string path = "/anims/stalled" + std::to_string(i) + ".960.a.1.zip";
        m_server.On("GET", path).Reply(FakeReply(200, "late").Delayed(std::chrono::seconds(30)));
        service->EnqueueAddonDownload(m_server.Url(path));
    }

    // All requests reaching the server shows that every transfer is under way at the same time.
    EXPECT_TRUE(m_server.WaitForRequests(static_cast<size_t>(downloads), std::chrono::seconds(10)))
        << m_server.RequestCount() << " of " << downloads << " transfers started";
    std::promise<void> ran;
    auto done = ran.get_future();
    // The job running within 5 s, while every transfer is stalled, shows that a pool thread was
    // still free.
    Runtime::ThreadPool::Post([&] { ran.set_value(); });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);

    // Stopping ends every transfer (each reports its error) and keeps them for the next run.
    service.reset();
    EXPECT_EQ(errors.load(), downloads);
    EXPECT_EQ(Veltrix::WinUtils::Web::BackgroundDownloader(Runtime::StorageRoots::LocalFolder()).GetCurrentDownloads().size(),
              static_cast<size_t>(downloads));
    // The posted job holds `ran` by reference, so the test waits for it before `ran` goes out of
    // scope.
    done.wait(); // the job refers to `ran`
}

// A listener that throws while a download's failure is told still lets the transfer's
// task end: closing the service does not wait for it for ever.
TEST_F(AddonInstallTest, ThrowingErrorListener_DoesNotKeepTheServiceFromClosing)
{
    const std::string path = "/anims/gone.960.a.1.zip";
    m_server.On("GET", path).Reply(FakeReply(404, "gone"));
    auto service = std::make_unique<AddonDownloaderService>();
    // The counter is shared and captured by value, so it lives as long as the connection does,
    // even if the service outlives this scope.
    auto errors = std::make_shared<std::atomic<int>>(0);
    service->AddonDownloadError.connect([errors](const AddonErrorEventArgs&) {
        ++*errors;
        throw std::runtime_error("listener failed");
    });
    service->EnqueueAddonDownload(m_server.Url(path));
    // Polls for up to about 5 s until both reports have arrived, each one making the listener
    // throw.
    for (int i = 0; i < 500 && *errors < 2; ++i) // the failed status, then the failed transfer
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(errors->load(), 2);

    // Closed on a thread of its own, so a hang fails the test instead of stopping it.
    auto closed = std::make_shared<std::promise<void>>();
    auto done = closed->get_future();
    // The detached thread owns both the service and the promise. If the reset hangs, they stay
    // alive and the test still fails on the 10 s wait instead of blocking.
    std::thread([service = std::move(service), closed]() mutable {
        service.reset();
        closed->set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "closing the service hangs";
}
