// The news item and the promotion page from the grid, against the fake back end.

#include "NetworkTestSupport.h"

#include "network/Data/AppSession.h"
#include "network/Promo/Grid/GridManager.h"
#include "network/Promo/GridHtml/GridHtmlManager.h"
#include "network/Promo/News/NewsManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/FullDisk.h"
#include "tests/support/GridConsumers.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/PngBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace std::chrono_literals;
using Veltrix::Gleamnet::Promo::Grid::GridManager;
using Veltrix::Gleamnet::Promo::Grid::GridOrigin;
using Veltrix::Gleamnet::Promo::GridHtml::GridHtmlManager;
using Veltrix::Gleamnet::Promo::News::NewsManager;

namespace {

class OfflineCapableDevice final : public NetworkTests::FixedDevice {
public:
    bool IsNetworkAvaliable() override { return Online; }
    bool IsAppInstalled(const std::string& appGuid) override { return appGuid == Installed; }
    bool Online = true;
    std::string Installed = "installed-app";
};

nlohmann::json NewsGrid(const std::string& advertised = "other-app", const std::string& closeUrl = "")
{
    return {{"news",
             {{"fullScreenNewsHtmlUrl", "https://news.example/page"}, {"timestamp", 77}, {"advertisedAppIdForClient", advertised},
              {"closeUrl", closeUrl}}}};
}

} // namespace

class NewsTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        Veltrix::WinUtils::DeviceManager::SetCurrent(Dev);
        Session = std::make_shared<Veltrix::Gleamnet::Data::AppSession>();
        Session->SetSessionId(1);   // not the first session unless a test says so
        Manager = std::make_shared<NewsManager>();
        Manager->SetAppData(MakeAppData());
        Manager->SetAppSession(Session);
        Manager->OnNewsReady.connect([this](const nlohmann::json&, const std::optional<std::string>& uri) { Ready.push_back(uri); });
    }
    void TearDown() override
    {
        Runtime::ThreadPool::WaitForIdle(10s);
        NetworkTest::TearDown();
    }

    // A grid applied now (or `age` ago).
    void Offer(const nlohmann::json& grid, bool fresh = true, std::chrono::milliseconds age = 0ms)
    {
        Manager->InitNewsData(grid, Clock->WallTime() - age, fresh);
    }

    std::shared_ptr<OfflineCapableDevice> Dev = std::make_shared<OfflineCapableDevice>();
    std::shared_ptr<Veltrix::Gleamnet::Data::AppSession> Session;
    std::shared_ptr<NewsManager> Manager;
    std::vector<std::optional<std::string>> Ready;
};

TEST_F(NewsTest, ValidityTable)
{
    struct Case {
        const char* name;
        nlohmann::json grid;
        std::chrono::milliseconds age;
        bool online;
        bool ready;
    };
    const std::vector<Case> cases{
        {"valid", NewsGrid(), 0ms, true, true},
        {"just under 6 days", NewsGrid(), 6 * 24h - 1ms, true, true},
        {"exactly 6 days", NewsGrid(), 6 * 24h, true, false},
        {"advertised app installed", NewsGrid("installed-app"), 0ms, true, false},
        {"no network", NewsGrid(), 0ms, false, false},
        {"no news member", nlohmann::json{{"other", 1}}, 0ms, true, false},
        {"not readable", nlohmann::json{{"news", {{"timestamp", "soon"}}}}, 0ms, true, false},
        {"page not http(s)", nlohmann::json{{"news", {{"fullScreenNewsHtmlUrl", "file:///etc/passwd"}}}}, 0ms, true, false},
    };
    for (const Case& c : cases) {
        Dev->Online = c.online;
        Offer(c.grid, true, c.age);
        EXPECT_EQ(Manager->IsNewsReady(), c.ready) << c.name;
        EXPECT_EQ(Manager->NewsUri().has_value(), c.ready) << c.name;
        EXPECT_EQ(Ready.back().has_value(), c.ready) << c.name;
    }
}

// A news entry that cannot be read is said in words, naming what is wrong: a warning as a
// server's grid arrives, information when its cached copy is read again.
TEST_F(NewsTest, UnreadableNews_WarnedOfAsTheGridArrives_InformationFromTheCache)
{
    const std::string outcome = ": no news is shown";
    const std::string entry = "the news entry (\"news\") ";
    const TestSupport::GridEntryCase cases[] = {
        {"news that is no object", GridOrigin::Downloaded, {{"news", "soon"}}, "In the server's grid, " + entry + "is not an object" + outcome, "", false},
        {"the same read again from the cache", GridOrigin::Cached, {{"news", "soon"}}, "",
         "In the server's cached grid, " + entry + "is not an object" + outcome, false},
        {"a time that is no whole number", GridOrigin::Downloaded, {{"news", {{"timestamp", "soon"}}}},
         "In the server's grid, " + entry + "has a \"timestamp\" that is not a whole number" + outcome, "", false},
        {"an address that is no text, from the cache", GridOrigin::Cached, {{"news", {{"closeUrl", 5}}}}, "",
         "In the server's cached grid, " + entry + "has a \"closeUrl\" that is not a text" + outcome, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::INFO);
        const auto grid = std::make_shared<GridManager>();
        Manager = std::make_shared<NewsManager>();
        Manager->SetAppData(MakeAppData());
        Manager->SetAppSession(Session);
        Manager->SetGridManager(grid);
        Manager->Init();
        TestSupport::DeliverGrid(*grid, c.origin, c.grid.dump());
        EXPECT_FALSE(Manager->IsNewsReady());
        TestSupport::ExpectMissingEntryLines(log, "NewsManager", c);
    }
}

TEST_F(NewsTest, FirstSession_ReadyOnlyInTheNextSession)
{
    Session->SetSessionId(0);
    Manager->Init();
    Offer(NewsGrid());
    EXPECT_FALSE(Manager->IsNewsReady());
    EXPECT_TRUE(Manager->NewsUri().has_value());

    Session->FireNewSessionEvent(5min, 4min, 1);
    EXPECT_TRUE(Manager->IsNewsReady());
    EXPECT_EQ(Ready.back(), "https://news.example/page");
}

TEST_F(NewsTest, ShownItem_ACachedGridClearsItAFreshOneOffersItAgain)
{
    Offer(NewsGrid());
    Manager->OnNewsOpen();
    EXPECT_EQ(NewsManager::LastShownTimestamp(), 77);
    Manager->OnNewsClose();

    Offer(NewsGrid(), false);
    EXPECT_FALSE(Manager->IsNewsReady());
    EXPECT_TRUE(Manager->NewsData().is_null());

    Offer(NewsGrid(), true);
    EXPECT_TRUE(Manager->IsNewsReady());
}

TEST_F(NewsTest, Close_SendsTheTimingsFromTheClock_AndNothingWithoutAnOpen)
{
    TestSupport::FakeBackEnd server;
    server.On("GET", "/closed").Reply({200});
    Offer(NewsGrid("other-app", server.Url("/closed?id=9")));

    // Closed without an open: no timings to send.
    Manager->OnNewsClose();
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(10s));
    EXPECT_EQ(server.RequestCount(), 0u);

    Offer(NewsGrid("other-app", server.Url("/closed?id=9")));
    Clock->Advance(2s);
    Manager->OnNewsOpen();
    Clock->Advance(5s);
    Manager->OnNewsClose();
    ASSERT_TRUE(server.WaitForRequests(1, 5s));
    const auto request = server.Requests()[0];
    EXPECT_EQ(request.RawQuery, "id=9&dtClose=5000&dtWait=2000&dtLoad=0");
    EXPECT_FALSE(Manager->IsNewsReady());
    EXPECT_FALSE(Ready.back().has_value());

    // A second close has no open of its own: nothing more is sent.
    Clock->Advance(5s);
    Manager->OnNewsClose();
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(10s));
    EXPECT_EQ(server.RequestCount(), 1u);
}

// A close address of another scheme (a local file) is dropped before any request: said
// once in words as the grid arrives, at info level when the cached grid is read, never as
// an error; the item itself still shows.
TEST_F(NewsTest, CloseAddressOfAnotherScheme_DroppedBeforeAnyRequest_SaidOnce)
{
    const std::string said = "the news close address (news.closeUrl) is no http or https address (file:///etc/passwd): "
                             "no close notification is sent";
    const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::INFO);
    const auto lineEndingWith = [&log](const std::string& level, const std::string& text) {
        const auto lines = log.LinesStartingWith(level);
        return std::ranges::any_of(lines, [&](const std::string& line) { return line.ends_with("#NewsManager -- " + text); });
    };

    // Given the cached grid's item, then the same item in a fresh grid, opened and closed
    Offer(NewsGrid("other-app", "file:///etc/passwd"), false);
    EXPECT_TRUE(lineEndingWith("INFO ", "In the server's cached grid, " + said)) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("WARN ").empty()) << log.Text();
    log.Clear();
    Offer(NewsGrid("other-app", "file:///etc/passwd"), true);
    EXPECT_TRUE(Manager->IsNewsReady());
    Manager->OnNewsOpen();
    Clock->Advance(5s);
    Manager->OnNewsClose();
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(10s));

    // Then one warning as it arrived, and no request was tried
    EXPECT_EQ(log.LinesStartingWith("WARN ").size(), 1u) << log.Text();
    EXPECT_TRUE(lineEndingWith("WARN ", "In the server's grid, " + said)) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    EXPECT_EQ(log.Text().find("News close notification"), std::string::npos) << log.Text();
}

TEST_F(NewsTest, AppUpdate_ClearsTheStoredShownState)
{
    NewsManager::SetLastShownTimestamp(5);
    WriteManifest("2.0.0.0");
    auto updated = std::make_shared<NewsManager>();
    updated->SetAppData(MakeAppData());
    updated->Init();
    EXPECT_EQ(NewsManager::LastShownTimestamp(), 0);
}

class PromoGridTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        Grid = std::make_shared<GridManager>();
        Grid->SetAppData(MakeAppData());
        Manager = std::make_shared<GridHtmlManager>();
        Manager->SetAppData(MakeAppData());
        Manager->SetGridManager(Grid);
        Manager->OnGridHtmlReady.connect([this](const std::string& page, const std::optional<std::string>& button) {
            std::lock_guard lock(Mutex);
            Published.emplace_back(page, button);
        });
        Manager->Init();
        Server.On("GET", "/img/button120.png").Reply({200, Picture, "image/png"});
    }
    void TearDown() override
    {
        Runtime::ThreadPool::WaitForIdle(10s);
        NetworkTest::TearDown();
    }

    nlohmann::json PromoGrid(const std::string& button, const std::string& page = "https://promo.example/") const
    {
        return {{"grid", {{"fullScreenNewsHtmlUrl", page}, {"buttons", {button}}}}};
    }
    void Apply(const nlohmann::json& grid)
    {
        ASSERT_TRUE(Grid->ApplyNewGridData(grid.dump()));
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(10s));
    }
    std::filesystem::path CacheFile() const { return Runtime::StorageRoots::LocalFolder() / "grid_button.png"; }
    // How the button's picture is handed over: an address inside the local folder.
    static constexpr const char* CacheAddress = "ms-appdata:///local/grid_button.png";
    const std::string Picture = TestSupport::PngBytes();

    TestSupport::FakeBackEnd Server;
    std::shared_ptr<GridManager> Grid;
    std::shared_ptr<GridHtmlManager> Manager;
    std::mutex Mutex;
    std::vector<std::pair<std::string, std::optional<std::string>>> Published;
};

TEST_F(PromoGridTest, FreshGrid_DownloadsThe120ImageAndPublishesThePairOnce)
{
    Apply(PromoGrid(Server.Url("/img/button60.png")));
    ASSERT_EQ(Published.size(), 1u);
    EXPECT_EQ(Published[0].first, "https://promo.example/");
    EXPECT_EQ(Published[0].second, CacheAddress);
    EXPECT_EQ(std::filesystem::file_size(CacheFile()), Picture.size());

    // The same grid again downloads again but publishes nothing new.
    Apply(PromoGrid(Server.Url("/img/button60.png")));
    EXPECT_EQ(Published.size(), 1u);
    EXPECT_EQ(Server.Requests().back().Path, "/img/button120.png");
}

TEST_F(PromoGridTest, EveryOccurrenceOf60IsReplaced)
{
    Server.On("GET", "/img/120.png/button120.png").Reply({200, Picture, "image/png"});
    Apply(PromoGrid(Server.Url("/img/60.png/button60.png")));
    EXPECT_EQ(Server.Requests().back().Path, "/img/120.png/button120.png");
    EXPECT_TRUE(std::filesystem::exists(CacheFile()));
}

TEST_F(PromoGridTest, CachedGrid_UsesTheCachedImageWithoutDownloading)
{
    Apply(PromoGrid(Server.Url("/img/button60.png")));
    Server.ClearRequests();
    auto restarted = std::make_shared<GridHtmlManager>();
    restarted->SetGridManager(Grid);
    std::optional<std::string> button;
    restarted->OnGridHtmlReady.connect([&](const std::string&, const std::optional<std::string>& b) { button = b; });
    restarted->InitGridViewData(PromoGrid(Server.Url("/img/button60.png")), GridOrigin::Cached);
    EXPECT_EQ(button, CacheAddress);
    EXPECT_EQ(Server.RequestCount(), 0u);
}

TEST_F(PromoGridTest, FailedOrOversizedDownloads_DeleteTheCacheAndStoreNothing)
{
    Apply(PromoGrid(Server.Url("/img/button60.png")));
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));

    Server.On("GET", "/img/missing120.png").Reply({404, "not found"});
    Apply(PromoGrid(Server.Url("/img/missing60.png")));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    EXPECT_EQ(Published.back(), (std::pair<std::string, std::optional<std::string>>{"", std::nullopt}));

    Server.On("GET", "/img/huge120.png").Reply({200, std::string(GridHtmlManager::MaxButtonImageBytes + 1, 'x'), "image/png"});
    Apply(PromoGrid(Server.Url("/img/huge60.png")));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

// A body that is no picture (a page, a picture cut short, whatever its format) is checked
// as it arrives: one warning that names its address and what is wrong, nothing stored and
// no button. The whole picture of each format is kept.
TEST_F(PromoGridTest, ButtonImageThatIsNoPicture_WarnedOnce_NotKept_NoButton)
{
    // Pictures of some detail: half of one ends inside its image data, which the decoders
    // would fill in grey or black, so a picture cut short is told before the decoder (the
    // PNG decoder would also write onto stderr itself).
    QImage detailed(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < detailed.height(); ++y)
        for (int x = 0; x < detailed.width(); ++x)
            detailed.setPixel(x, y, qRgb(2 * x, 2 * y, x * y % 256));
    const std::string jpeg = TestSupport::PictureBytes(detailed, "JPEG"), bmp = TestSupport::PictureBytes(detailed, "BMP"),
                      gif = TestSupport::GifBytes(), xbm = TestSupport::PictureBytes(detailed, "XBM");
    const auto half = [](const std::string& whole) { return whole.substr(0, whole.size() / 2); };
    // Bytes that are no marker after the JPEG's first segment (its start marker, then the
    // segment's marker and big-endian length)
    const std::size_t firstSegmentEnd = 4 + (static_cast<unsigned char>(jpeg[4]) << 8 | static_cast<unsigned char>(jpeg[5]));
    const std::string strayBytes = jpeg.substr(0, firstSegmentEnd) + "junk" + jpeg.substr(firstSegmentEnd);
    struct Case {
        const char* name;
        std::string shown;   // the whole picture, kept first
        std::string body;
        const char* problem;
    };
    const Case cases[] = {
        {"a page", Picture, "<html>busy</html>", "Unsupported image format"},
        {"a PNG cut short", Picture, half(Picture), "a PNG picture cut short"},
        {"a JPEG cut short", jpeg, half(jpeg), "a JPEG picture cut short"},
        {"a JPEG cut before its end marker", jpeg, jpeg.substr(0, jpeg.size() - 2), "a JPEG picture cut short"},
        {"a JPEG with stray bytes between its segments", jpeg, strayBytes, "a JPEG picture with a corrupt structure"},
        {"a BMP cut short", bmp, half(bmp), "a BMP picture cut short"},
        {"a GIF cut short", gif, half(gif), "a GIF picture cut short"},
        {"an XBM cut short", xbm, half(xbm), "an XBM picture cut short"},
    };
    for (const auto& [name, shown, body, problem] : cases) {
        SCOPED_TRACE(name);
        Server.On("GET", "/img/button120.png").Reply({200, shown, "image/png"});
        // Given a shown button, and a grid whose button image is no picture
        Apply(PromoGrid(Server.Url("/img/button60.png")));
        ASSERT_TRUE(std::filesystem::exists(CacheFile()));
        ASSERT_EQ(Published.back().second, CacheAddress);
        Server.On("GET", "/img/bad120.png").Reply({200, body, "image/png"});
        const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::INFO);

        Apply(PromoGrid(Server.Url("/img/bad60.png")));

        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
        EXPECT_EQ(Published.back(), (std::pair<std::string, std::optional<std::string>>{"", std::nullopt}));
        const auto warnings = log.LinesStartingWith("WARN ");
        ASSERT_EQ(warnings.size(), 1u) << log.Text();
        EXPECT_NE(warnings[0].find("The grid button image from " + Server.Url("/img/bad120.png") + " is not a picture (" + problem + ")"),
                  std::string::npos)
            << warnings[0];
        EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    }
}

// A picture that cannot be stored for want of room is one warning, as a full disk is
// everywhere: no error, no button.
TEST_F(PromoGridTest, ButtonImageOntoAFullDisk_IsOneWarning_NoButton)
{
    const std::filesystem::path data = Runtime::StorageRoots::AppDataFolder() / "full";
    std::filesystem::create_directories(data);
    const auto full = TestSupport::FullDisk::FolderOrRunThisTest(data / "LocalState");
    if (!full)
        return;
    // Given a local folder on a disk with no room left (the log stays on the test's own)
    const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::INFO);
    const std::filesystem::path ownData = Runtime::StorageRoots::AppDataFolder();
    Runtime::StorageRoots::SetAppDataFolder(full->parent_path());

    // When a server's grid names a button picture
    Manager->InitGridViewData(PromoGrid(Server.Url("/img/button60.png")), GridOrigin::Downloaded);
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(10s));
    Runtime::StorageRoots::SetAppDataFolder(ownData);

    // Then no button image is published, nothing was left, and one warning says why
    EXPECT_TRUE(std::none_of(Published.begin(), Published.end(), [](const auto& pair) { return pair.second.has_value(); }));
    EXPECT_FALSE(std::filesystem::exists(*full / "grid_button.png"));
    const auto warnings = log.LinesStartingWith("WARN ");
    ASSERT_EQ(warnings.size(), 1u) << log.Text();
    EXPECT_NE(warnings[0].find("Cannot store the grid button image: no promotion button is shown"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("No space left on device"), std::string::npos) << warnings[0];
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << "a stack:\n" << log.Text();
}

// A cached image that is no picture (one an earlier version kept, say) is never shown: it is
// deleted, said at info level, and the grid's image is downloaded again.
TEST_F(PromoGridTest, CachedImageThatIsNoPicture_IsDeletedAndDownloadedAgain)
{
    std::filesystem::create_directories(CacheFile().parent_path());
    std::ofstream(CacheFile()) << "<html>busy</html>";
    const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::INFO);

    Manager->InitGridViewData(PromoGrid(Server.Url("/img/button60.png")), GridOrigin::Cached);
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(10s));

    EXPECT_EQ(Server.RequestCount(), 1u);
    ASSERT_FALSE(Published.empty());
    EXPECT_EQ(Published.back(), (std::pair<std::string, std::optional<std::string>>{"https://promo.example/", CacheAddress}));
    EXPECT_EQ(std::filesystem::file_size(CacheFile()), Picture.size());
    EXPECT_TRUE(log.LinesStartingWith("WARN ").empty()) << log.Text();
    EXPECT_NE(log.Text().find("The cached grid button image is not a picture ("), std::string::npos) << log.Text();
}

// A button image address of a scheme the app fetches nothing from (app data, a local file,
// ftp) is refused before any request: one warning in words, no error, no button.
TEST_F(PromoGridTest, ButtonAddressOfAnotherScheme_RefusedBeforeAnyRequest)
{
    for (const std::string address : {"ms-appdata:///local/../../etc/passwd", "ms-appdata:///local/%2E%2E/%2E%2E/button60.png",
                                      "file:///etc/passwd", "ftp://127.0.0.1/button60.png"}) {
        SCOPED_TRACE(address);
        Apply(PromoGrid(Server.Url("/img/button60.png")));
        const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::INFO);

        Apply(PromoGrid(address));

        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
        EXPECT_EQ(Published.back(), (std::pair<std::string, std::optional<std::string>>{"", std::nullopt}));
        const auto warnings = log.LinesStartingWith("WARN ");
        ASSERT_EQ(warnings.size(), 1u) << log.Text();
        EXPECT_TRUE(warnings[0].ends_with("is no http or https address (" + address + "): no promotion button is shown")) << warnings[0];
        EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    }
}

TEST_F(PromoGridTest, MissingOrInvalidGridData_DeletesTheCache)
{
    for (const nlohmann::json& grid : {nlohmann::json{{"x", 1}}, nlohmann::json{{"grid", {{"fullScreenNewsHtmlUrl", ""}}}},
                                       nlohmann::json{{"grid", {{"fullScreenNewsHtmlUrl", "not a uri"}}}},
                                       // Pages the web view must not open, with a good button.
                                       PromoGrid(Server.Url("/img/button60.png"), "file:///etc/passwd"),
                                       PromoGrid(Server.Url("/img/button60.png"), "javascript:alert(1)"),
                                       nlohmann::json{{"grid", {{"fullScreenNewsHtmlUrl", "https://p/"}, {"buttons", nlohmann::json::array()}}}},
                                       nlohmann::json{{"grid", {{"fullScreenNewsHtmlUrl", "https://p/"}, {"buttons", {""}}}}}}) {
        Apply(PromoGrid(Server.Url("/img/button60.png")));
        ASSERT_TRUE(std::filesystem::exists(CacheFile())) << grid;
        Apply(grid);
        EXPECT_FALSE(std::filesystem::exists(CacheFile())) << grid;
    }
}

// An image download that ends after a later grid took the promotion away (or replaced it)
// neither writes the cache nor publishes its page and button again.
TEST_F(PromoGridTest, DownloadOvertakenByALaterGrid_IsDropped)
{
    Apply(PromoGrid(Server.Url("/img/button60.png")));
    Server.On("GET", "/img/slow120.png").Reply(TestSupport::FakeReply(200, Picture, "image/png").Delayed(500ms));
    ASSERT_TRUE(Grid->ApplyNewGridData(PromoGrid(Server.Url("/img/slow60.png"), "https://promo.example/2").dump()));
    ASSERT_TRUE(Server.WaitForRequests(2, 5s));

    Apply(nlohmann::json{{"x", 1}}); // waits for the slow download too

    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    std::lock_guard lock(Mutex);
    ASSERT_EQ(Published.size(), 2u);
    EXPECT_EQ(Published.back(), (std::pair<std::string, std::optional<std::string>>{"", std::nullopt}));
}

// A grid without the promotion page or its button: the packaged grid has none (a plain
// install shows no promotion), said as information; a server's grid that lacks an entry, or
// holds one of another kind or a page address the app must not open, is warned of once as it
// arrives, in the operator's terms, and said as information when the cache is read again; a
// whole one publishes its page.
TEST_F(PromoGridTest, GridWithoutThePromotion_WarnedOfOnlyInAServersGrid)
{
    std::ifstream packaged(MIMBLET_PACKAGED_GRID);
    const nlohmann::json packagedGrid = nlohmann::json::parse(packaged);
    const auto parse = [](const char* text) { return nlohmann::json::parse(text); };
    const std::string outcome = ": no promotion button is shown";
    const TestSupport::GridEntryCase cases[] = {
        {"the packaged grid", GridOrigin::Packaged, packagedGrid, "", "The packaged grid has no promotion page (\"grid\")" + outcome, false},
        {"a server's grid without the page", GridOrigin::Downloaded, parse(R"({"x":1})"),
         "The server's grid has no promotion page (\"grid\")" + outcome, "", false},
        {"a server's cached grid without the page", GridOrigin::Cached, parse(R"({"x":1})"), "",
         "The server's cached grid has no promotion page (\"grid\")" + outcome, false},
        {"a page that is no object", GridOrigin::Downloaded, parse(R"({"grid":"page"})"),
         "In the server's grid, the promotion page (\"grid\") is not an object" + outcome, "", false},
        {"no page address", GridOrigin::Downloaded, parse(R"({"grid":{"fullScreenNewsHtmlUrl":"","buttons":["https://b/60.png"]}})"),
         "The server's grid has no promotion page address (grid.fullScreenNewsHtmlUrl)" + outcome, "", false},
        {"a page address that is no text", GridOrigin::Downloaded, parse(R"({"grid":{"fullScreenNewsHtmlUrl":5,"buttons":["https://b/60.png"]}})"),
         "In the server's grid, the promotion page address (grid.fullScreenNewsHtmlUrl) is not a text" + outcome, "", false},
        {"no button image", GridOrigin::Downloaded, parse(R"({"grid":{"fullScreenNewsHtmlUrl":"https://p/","buttons":[]}})"),
         "The server's grid has no promotion button image (grid.buttons)" + outcome, "", false},
        {"button images that are no list", GridOrigin::Downloaded, parse(R"({"grid":{"fullScreenNewsHtmlUrl":"https://p/","buttons":"https://b/60.png"}})"),
         "In the server's grid, the promotion button images (grid.buttons) are not a list" + outcome, "", false},
        {"the same read again from the cache", GridOrigin::Cached, parse(R"({"grid":{"fullScreenNewsHtmlUrl":"https://p/","buttons":{"0":"https://b/60.png"}}})"),
         "", "In the server's cached grid, the promotion button images (grid.buttons) are not a list" + outcome, false},
        {"no address of the first image", GridOrigin::Cached, parse(R"({"grid":{"fullScreenNewsHtmlUrl":"https://p/","buttons":[""]}})"), "",
         "The server's cached grid has no address of its first promotion button image (grid.buttons[0])" + outcome, false},
        {"a first image address that is no text", GridOrigin::Downloaded, parse(R"({"grid":{"fullScreenNewsHtmlUrl":"https://p/","buttons":[["https://b/60.png"]]}})"),
         "In the server's grid, the address of its first promotion button image (grid.buttons[0]) is not a text" + outcome, "", false},
        {"a page the web view must not open", GridOrigin::Downloaded, PromoGrid(Server.Url("/img/button60.png"), "file:///etc/passwd"),
         "In the server's grid, the promotion page address (grid.fullScreenNewsHtmlUrl) is no web page address (file:///etc/passwd)" + outcome,
         "", false},
        {"the same page read again from the cache", GridOrigin::Cached, PromoGrid(Server.Url("/img/button60.png"), "file:///etc/passwd"), "",
         "In the server's cached grid, the promotion page address (grid.fullScreenNewsHtmlUrl) is no web page address (file:///etc/passwd)" + outcome,
         false},
        {"a button image address of another scheme", GridOrigin::Downloaded, PromoGrid("ms-appdata:///local/../../b60.png"),
         "In the server's grid, the address of its first promotion button image (grid.buttons[0]) is no http or https address "
         "(ms-appdata:///local/../../b60.png)" + outcome, "", false},
        {"the same address read again from the cache", GridOrigin::Cached, PromoGrid("ms-appdata:///local/../../b60.png"), "",
         "In the server's cached grid, the address of its first promotion button image (grid.buttons[0]) is no http or https "
         "address (ms-appdata:///local/../../b60.png)" + outcome, false},
        {"a whole promotion", GridOrigin::Downloaded, PromoGrid(Server.Url("/img/button60.png")), "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::INFO);
        const auto grid = std::make_shared<GridManager>();
        const auto manager = std::make_shared<GridHtmlManager>();
        manager->SetGridManager(grid);
        manager->Init();
        std::optional<std::string> page;
        manager->OnGridHtmlReady.connect([&page](const std::string& published, const auto&) { page = published; });
        TestSupport::DeliverGrid(*grid, c.origin, c.grid.dump());
        EXPECT_EQ(page.has_value() && !page->empty(), c.served);
        TestSupport::ExpectMissingEntryLines(log, "GridHtmlManager", c);
    }
}
