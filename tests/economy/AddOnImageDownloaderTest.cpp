#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnImageDownloader.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/platform/TempSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace Veltrix::Parlora::Addons;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;

namespace {

class NetworkDevice : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    bool online = true;
    bool IsNetworkAvaliable() override { return online; }
};

class AddOnImageDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Veltrix::WinUtils::DeviceManager::SetCurrent(m_device);
        StoreInventory::Instance().SetHeight(960);
        StoreInventory::Instance().SetDlBaseUrl(m_server.Url("/"));
        fs::create_directories(Local() / "CachedAddonImages" / "icons");
        std::ofstream(Local() / "CachedAddonImages" / "icons" / "cap.148.png") << "cached";
    }
    void TearDown() override
    {
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        StoreInventory::Instance().SetHeight(0);
        StoreInventory::Instance().SetDlBaseUrl(std::nullopt);
    }

    static fs::path Local() { return Runtime::StorageRoots::LocalFolder(); }
    static std::shared_ptr<AddOn> Make(const nlohmann::json& json)
    {
        auto addOn = std::make_shared<AddOn>();
        from_json(json, *addOn);
        return addOn;
    }

    Tests::TempSettings m_settings;
    std::shared_ptr<NetworkDevice> m_device = std::make_shared<NetworkDevice>();
    FakeBackEnd m_server;
};

TEST_F(AddOnImageDownloaderTest, CachedImagesAreNotFetched_ErrorPagesAndHostilePathsLeaveNoFile)
{
    m_server.On("GET", "/icons/hat.148.png").Reply(FakeReply(200, "hat icon", "image/png"));
    m_server.On("GET", "/prev/hat.on.960.a.on.png").Reply(FakeReply(404, "<html>missing</html>", "text/html"));
    const auto hat = Make({{"addOnId", "hat"}, {"iconFolder", "icons"}, {"iconUrl", "png"}, {"previewFolder", "prev"},
                           {"previewOnUrl", "on.png"}});
    const auto cap = Make({{"addOnId", "cap"}, {"iconFolder", "icons"}, {"iconUrl", "png"}, {"previewFolder", ".."},
                           {"previewOnUrl", "grid_cache.json"}});
    auto tea = Make({{"addOnId", "tea"}, {"iconFolder", "icons"}, {"iconUrl", "png"}});
    (*tea->CategoryMap())["drinks"] = std::make_shared<AddOnCategory>();

    AddOnImageDownloader images(StoreInventory::Instance());
    std::vector<std::string> cached;
    std::vector<std::string> downloaded;
    bool finished = false;
    images.OnCachedFileReady.connect([&](const auto& e) { cached.push_back(e.LocalPath); });
    images.OnDownloadFinished.connect([&](const auto& e) { downloaded.push_back(e.LocalPath); });
    images.OnDownloadQueueFinished.connect([&] { finished = true; });

    // Icons first: the hat's is fetched, the cap's is cached; the cap's preview path leaves
    // the cache folder and is dropped; the hat's preview is an error page; the tea (a
    // drink) asks for nothing
    images.CheckAndDownload({cap, hat, tea});
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !images.IsDownloading(); }));

    EXPECT_EQ(cached, std::vector<std::string>{"CachedAddonImages/icons/cap.148.png"});
    EXPECT_EQ(downloaded, std::vector<std::string>{"CachedAddonImages/icons/hat.148.png"});
    EXPECT_TRUE(images.CheckIfImageIsCached("CachedAddonImages/icons/hat.148.png"));
    EXPECT_FALSE(fs::exists(Local() / "CachedAddonImages" / "prev" / "hat.on.960.a.on.png"));
    EXPECT_FALSE(finished); // the failed fetch ended the run
    for (const auto& request : m_server.Requests())
        EXPECT_EQ(request.Path.find("tea"), std::string::npos);

    // Offline: a later request is skipped, asks nothing and writes nothing, but is still
    // announced as finished so that whoever waits for it stops waiting
    m_device->online = false;
    const auto asked = m_server.RequestCount();
    images.EnsureImageExists("CachedAddonImages/icons/new.png", m_server.Url("/icons/new.png"));
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return finished; }));
    EXPECT_EQ(downloaded, (std::vector<std::string>{"CachedAddonImages/icons/hat.148.png", "CachedAddonImages/icons/new.png"}));
    EXPECT_EQ(m_server.RequestCount(), asked);
    EXPECT_FALSE(fs::exists(Local() / "CachedAddonImages" / "icons" / "new.png"));
    EXPECT_FALSE(images.CheckIfImageIsCached("CachedAddonImages/icons/new.png"));
}

TEST_F(AddOnImageDownloaderTest, ThrowingListenersAndUnwritableImages_NeitherStopTheRunNorLeaveFiles)
{
    // Given listeners that throw, and an image whose place is taken by a folder
    m_server.On("GET", "/icons/hat.148.png").Reply(FakeReply(200, "hat icon", "image/png"));
    m_server.On("GET", "/icons/mug.148.png").Reply(FakeReply(200, "mug icon", "image/png"));
    const fs::path icons = Local() / "CachedAddonImages" / "icons";
    fs::create_directories(icons / "hat.148.png");
    std::ofstream(icons / "hat.148.png" / "keep") << "x";
    bool finished = false;
    {
        AddOnImageDownloader images(StoreInventory::Instance());
        images.OnCacheReady.connect([] { throw std::runtime_error("listener"); });
        images.OnCachedFileReady.connect([](const auto&) { throw std::runtime_error("listener"); });
        images.OnDownloadFinished.connect([](const auto&) { throw std::runtime_error("listener"); });
        images.OnDownloadQueueFinished.connect([&] {
            finished = true;
            throw std::runtime_error("listener");
        });

        // When a run serves a cached image, a fetched one, and then fails to write one
        images.EnsureAllImagesExists({{"CachedAddonImages/icons/cap.148.png", m_server.Url("/icons/cap.148.png")},
                                      {"CachedAddonImages/icons/mug.148.png", m_server.Url("/icons/mug.148.png")},
                                      {"CachedAddonImages/icons/hat.148.png", m_server.Url("/icons/hat.148.png")}});
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !images.IsDownloading(); }));
        EXPECT_TRUE(images.CheckIfImageIsCached("CachedAddonImages/icons/mug.148.png"));

        // Then a later request still runs to the end (the downloader is not stuck busy)
        images.EnsureImageExists("CachedAddonImages/icons/cap.148.png", m_server.Url("/icons/cap.148.png"));
        ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return finished; }));
    } // and the destructor does not wait for ever

    // And the failed write left no temporary file beside the folder in the way
    for (const auto& entry : fs::directory_iterator(icons))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST_F(AddOnImageDownloaderTest, RequestWhileARunEnds_IsServed)
{
    // Requests keep arriving while runs end: none may be left waiting in the list.
    AddOnImageDownloader images(StoreInventory::Instance());
    std::atomic<int> served = 0;
    images.OnCachedFileReady.connect([&](const auto&) { ++served; });
    constexpr int Requests = 2000;
    int made = 0;
    std::thread requester([&] {
        // Each request right after the previous one was served, as its run is ending.
        for (; made < Requests; ++made) {
            images.EnsureImageExists("CachedAddonImages/icons/cap.148.png", m_server.Url("/icons/cap.148.png"));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (served <= made && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (served <= made)
                break;
        }
    });
    requester.join();
    EXPECT_EQ(made, Requests);
    EXPECT_EQ(served, made);
}

} // namespace

// Closing while a server holds back its images abandons the image under way and the rest
// of the queue instead of waiting for each in turn.
TEST_F(AddOnImageDownloaderTest, ClosingWithAStalledServer_DoesNotWaitForTheQueue)
{
    std::vector<std::pair<std::string, std::string>> queued;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "/icons/slow" + std::to_string(i) + ".png";
        m_server.On("GET", name).Reply(FakeReply(200, "late", "image/png").Delayed(std::chrono::seconds(60)));
        queued.emplace_back("CachedAddonImages/icons/slow" + std::to_string(i) + ".png", m_server.Url(name));
    }
    // A request the close does not end fails after this (a failed image ends the run).
    Veltrix::WinUtils::Web::RestCall::SetTimeout(std::chrono::seconds(10));
    auto images = std::make_unique<AddOnImageDownloader>(StoreInventory::Instance());
    images->EnsureAllImagesExists(queued);
    ASSERT_TRUE(m_server.WaitForRequests(1, std::chrono::seconds(5)));

    const auto start = std::chrono::steady_clock::now();
    images.reset();
    const auto closing = std::chrono::steady_clock::now() - start;
    Veltrix::WinUtils::Web::RestCall::SetTimeout(Veltrix::WinUtils::Web::RestCall::DefaultTimeout);

    EXPECT_LT(closing, std::chrono::seconds(3)) << "the close waited for the stalled server";
    EXPECT_EQ(m_server.RequestCount(), 1u);
    EXPECT_FALSE(fs::exists(Local() / "CachedAddonImages" / "icons" / "slow0.png"));
    RecordProperty("closing_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(closing).count()));
}
