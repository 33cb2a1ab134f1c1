/*
 * Tests the banner providers end to end against a fake HTTP back end. SetUp points the service
 * environment variables at the fake server's routes and reloads the service settings. It also
 * swaps the URL launcher for a recorder, writes a package manifest and builds an AppData with an
 * application id, so providers build their requests from these values. Each test registers replies
 * on the server, ties an Outcome to a banner's signals through Watch, requests an element and
 * pumps the event loop until a result arrives. It then checks the recorded requests, the returned
 * view's properties and the addresses the launcher was asked to open.
 */
#include "AdsTestSupport.h"

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "ads/Banners/Smaato.h"
#include "ads/InHouseBannerManager.h"
#include "ads/Banners/VxAdProvider.h"
#include "ads/Banners/VxImageAd.h"
#include "network/Data/AppData.h"
#include "network/Settings/AppSettings.h"
#include "network/Utils/ApplicationInfoHelper.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/ScopedEnvironment.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QUrl>

using RuntimeTests::PumpUntil;
using TestSupport::FakeBackEnd;
using namespace Veltrix::Ads::Banners;

namespace {

// Encodes a solid red width x height image as PNG bytes in memory, used as the body the fake
// server sends for image routes. Different sizes let a test tell two downloads apart by the view's
// implicitWidth, for example 4 against 8.
std::string PngBytes(int width = 4, int height = 2)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before QImage::save, otherwise save fails and the
    // returned string is empty.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// What a provider reported last.
struct Outcome {
    // Each counter goes up once per signal, so a count above 1 means the provider reported more
    // than once for one request.
    int received = 0;
    int noAd = 0;
    std::vector<std::string> errors;
    // True as soon as any of the three signals has fired. Tests assign outcome = {} before each
    // new request so that Done reflects only that request.
    bool Done() const { return received + noAd + static_cast<int>(errors.size()) > 0; }
};

// The lambdas capture outcome by reference, so it has to stay alive for as long as the banner can
// still raise these signals; in these tests both live until the test ends.
void Watch(Banner& banner, Outcome& outcome)
{
    banner.AdReceived.connect([&](const auto&) { ++outcome.received; });
    banner.NoAd.connect([&](const auto&) { ++outcome.noAd; });
    // Only the message text is kept, so tests compare exact error strings, prefixes included.
    banner.AdError.connect([&](const auto& args) { outcome.errors.push_back(args.ErrorMessage); });
}

} // namespace

// Fixture that routes every server address a provider can pick to the fake back end and records
// opened addresses instead of launching them.
class BannerProvidersTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        // The ad network URL goes to the server root, while the primary, fallback and development
        // servers get distinct path prefixes. That way a request's path shows which server was
        // chosen.
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
                 {"MIMBLET_AD_NETWORK_URL", Server.BaseUrl()}, {"MIMBLET_SERVER_URL", Server.Url("/primary")},
                 {"MIMBLET_SERVER_FALLBACK_URL", Server.Url("/fallback")}, {"MIMBLET_DEVELOPMENT_SERVER_URL", Server.Url("/devel")}})
            Environment.Set(name, value);
        // Settings are reloaded after the variables are set so that providers created afterwards
        // read the fake addresses.
        Veltrix::Core::ServiceSettings::Reload();
        // Returning true reports the open as done; every address passed to Engage ends up in
        // Opened for the assertions.
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) {
            Opened.push_back(url.toString().toStdString());
            return true;
        });
        // The manifest gives the package an identity, version and display names;
        // ApplicationInfoHelper is reset right after it is written.
        AdsTests::WriteText(PackageFile("Assets/AppxManifest.xml"),
                            "<?xml version=\"1.0\"?>\n<Package xmlns=\"http://schemas.microsoft.com/appx/2010/manifest\">"
                            "<Identity Name=\"M\" Publisher=\"CN=6f1c2a7e-4b3d-4e8a-9c15-2d7b0e9f4a61\" Version=\"1.2.3.4\"/>"
                            "<Properties><DisplayName>Mimblet</DisplayName><PublisherDisplayName>Dev</PublisherDisplayName>"
                            "</Properties></Package>");
        Veltrix::Gleamnet::Utils::ApplicationInfoHelper::Reset();
        // The application id set here is what later shows up as the appid query value,
        // "vxwinmimblet".
        auto settings = std::make_shared<Veltrix::Gleamnet::Settings::AppSettings>();
        settings->SetApplicationId("vxwinmimblet");
        AppData = std::make_shared<Veltrix::Gleamnet::Data::AppData>();
        AppData->SetSettings(settings);
        // Init is called only after SetSettings, so AppData starts with these settings in place.
        AppData->Init();
    }
    void TearDown() override
    {
        // The opener lambda captures this, so it is removed before the fixture goes away. Restore
        // comes before Reload so the settings return to the values outside the test.
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::Gleamnet::Utils::ApplicationInfoHelper::Reset();
        AdsTest::TearDown();
    }

    FakeBackEnd Server;
    std::shared_ptr<Veltrix::Gleamnet::Data::AppData> AppData;
    std::vector<std::string> Opened;
    // Restores every variable it set when TearDown calls Restore.
    TestSupport::ScopedEnvironment Environment;
};

// Each reply is parsed by the VxImageAd constructor; an empty ParseErrorMessage means a usable ad.
// A "code" key yields "no ad" even when an ad object is present, and so does a numeric 0. An empty
// code string instead falls through to the missing-ad error, as does an "ad" value that is not an
// object.
TEST(VxImageAdTest, ParseTable)
{
    struct Case {
        const char* reply;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"ad": {"imageURL": "http://a/i.png", "actionURL": "http://a/go"}})", ""},
             {R"({"code": "NO_FILL", "ad": {"imageURL": "http://a/i.png", "actionURL": "http://a/go"}})", "no ad"},
             {R"({"code": 0})", "no ad"},
             {R"({"code": ""})", "JSON does not contain \"ad\" token."},
             {R"({"ad": {"imageURL": "", "actionURL": "http://a/go"}})", "ImageUrl or ActionUrl was null or empty."},
             {R"({"ad": {"imageURL": "http://a/i.png"}})", "ImageUrl or ActionUrl was null or empty."},
             {R"({"ad": "x"})", "JSON does not contain \"ad\" token."},
             {"", "JSON was null or empty."},
             {"null", "Parsed JToken was null."},
             {"{broken", "Parsed JToken was null."},
         }) {
        // Streaming the reply makes a failing row name its own input.
        EXPECT_EQ(VxImageAd(c.reply).ParseErrorMessage(), c.error) << c.reply;
    }
}

// The in-house banner against the fake back end: the request's query in order, the
// image shown, a tap opening the action address; no fill and parse errors reported as
// the rotation expects.
TEST_F(BannerProvidersTest, InHouseBanner_AgainstTheBackEnd)
{
    // The image address in the reply points back at the same fake server, so the image download is
    // served by the /img/house.png route below.
    Server.On("GET", "/primary/ad/ad.jsp").Reply({200, R"({"ad": {"imageURL": ")" + Server.Url("/img/house.png") + R"(", "actionURL": "https://example.org/shop"}})",
                                                   "application/json"});
    Server.On("GET", "/img/house.png").Reply({200, PngBytes(), "image/png"});
    auto provider = std::make_shared<VxAdProvider>();
    provider->SetAppData(AppData);
    Outcome outcome;
    Watch(*provider, outcome);

    // The view is returned at once; the ad content arrives later through the signals the outcome
    // watches.
    const auto view = provider->RequestNewElement();
    ASSERT_TRUE(PumpUntil([&] { return outcome.Done(); }));
    // If the request failed, the first error text is printed to explain why received is not 1.
    ASSERT_EQ(outcome.received, 1) << (outcome.errors.empty() ? "" : outcome.errors[0]);
    const auto request = Server.Requests().at(0);
    // The query names are compared as an ordered list, so adding, dropping or reordering a
    // parameter fails this check.
    EXPECT_EQ(request.QueryNames(), (std::vector<std::string>{"uid", "puzzleId", "appid", "cc", "lc", "v", "width", "height", "cm",
                                                              "platform", "w", "h"}));
    // With no puzzle id passed to RequestNewElement, the request carries "parlora/0000.jpg".
    EXPECT_EQ(request.QueryValue("puzzleId"), "parlora/0000.jpg");
    EXPECT_EQ(request.QueryValue("appid"), "vxwinmimblet");
    EXPECT_EQ(request.QueryValue("width"), "720");
    EXPECT_EQ(request.QueryValue("cm"), "false");
    EXPECT_EQ(request.QueryValue("w"), "320");
    EXPECT_EQ(request.QueryValue("h"), "50");
    ASSERT_NE(view, nullptr);
    // A local-file source shows the image was downloaded to disk before display, instead of being
    // loaded from the remote address.
    EXPECT_TRUE(view->property("source").toUrl().isLocalFile());
    // Engage opens the ad's action address through the launcher recorder installed in SetUp.
    provider->Engage();
    EXPECT_EQ(Opened, std::vector<std::string>{"https://example.org/shop"});

    struct Case {
        std::string reply;
        int noAd;
        std::string error;
    };
    // A reply with only a code is a no-fill (noAd 1, no error). Parse failures go to AdError with
    // a "JSON parse error: " prefix. An image address that is not http(s), such as a file:
    // address, is rejected the same way.
    for (const Case& c : std::vector<Case>{
             {R"({"code": "E1"})", 1, ""},
             {R"({"ad": {"imageURL": "", "actionURL": "https://example.org/"}})", 0, "JSON parse error: ImageUrl or ActionUrl was null or empty."},
             {"", 0, "JSON parse error: JSON was null or empty."},
             {R"({"ad": {"imageURL": "file:///etc/passwd", "actionURL": "https://example.org/"}})", 0,
              "JSON parse error: the image address is not an http(s) address"},
         }) {
        // Routes are cleared so that only this row's ad reply is served.
        Server.ClearRoutes();
        Server.On("GET", "/primary/ad/ad.jsp").Reply({200, c.reply, "application/json"});
        outcome = {};
        provider->RequestNewElement();
        ASSERT_TRUE(PumpUntil([&] { return outcome.Done(); })) << c.reply;
        EXPECT_EQ(outcome.noAd, c.noAd) << c.reply;
        // An empty expected error means no AdError may fire at all, not just an empty message.
        EXPECT_EQ(outcome.errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error}) << c.reply;
    }
}

// Each in-house ad shows its own picture, while the previous one is still on screen.
TEST_F(BannerProvidersTest, InHouseBanner_NextAdShowsItsOwnPicture)
{
    Server.On("GET", "/primary/ad/ad.jsp").Reply({200, R"({"ad": {"imageURL": ")" + Server.Url("/img/house.png") + R"(", "actionURL": "https://example.org/shop"}})",
                                                   "application/json"});
    // The first image request gets a 4x2 picture and every later one an 8x6 picture.
    Server.On("GET", "/img/house.png").ReplyOnce({200, PngBytes(4, 2), "image/png"}).Reply({200, PngBytes(8, 6), "image/png"});
    auto provider = std::make_shared<VxAdProvider>();
    provider->SetAppData(AppData);
    Outcome outcome;
    Watch(*provider, outcome);

    const auto first = provider->RequestNewElement();
    ASSERT_TRUE(PumpUntil([&] { return outcome.received == 1; }));
    // The second ad is requested while the first view is still held, so the two downloads must not
    // overwrite each other.
    const auto second = provider->RequestNewElement();
    ASSERT_TRUE(PumpUntil([&] { return outcome.received == 2; }));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return second->property("status").toInt() == 1; })); // Image.Ready
    // The first view still reports width 4 after the second download, so it kept its own picture.
    EXPECT_EQ(first->property("implicitWidth").toDouble(), 4);
    EXPECT_EQ(second->property("implicitWidth").toDouble(), 8);
}

TEST_F(BannerProvidersTest, InHouseBanner_ServerChoice)
{
    // Both stored flags start false, so the first check traces to the primary server.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool> devel("IsDevelModeActive", false);
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool> fallback("IsOnFallbackUrlSetting", false);
    VxAdProvider provider;
    provider.SetAppData(AppData);
    EXPECT_EQ(provider.ServerBaseUrl(), Server.Url("/primary"));
    fallback.SetValue(true);
    // With only the fallback flag set, the fallback address is chosen.
    EXPECT_EQ(provider.ServerBaseUrl(), Server.Url("/fallback"));
    devel.SetValue(true);
    // The development flag wins over the fallback flag when both are set.
    EXPECT_EQ(provider.ServerBaseUrl(), Server.Url("/devel"));
}

// The network banner: "42" is no fill, other codes errors; the image comes from SOMA;
// a mistyped id falls back to the test ids with a warning.
TEST_F(BannerProvidersTest, NetworkBanner_AgainstTheFakeNetwork)
{
    // The replies are served in order: code "42" first (no fill), then code "7" (an error), then
    // an image ad for every later request.
    Server.On("GET", "/v1/banner").ReplyOnce({200, R"({"error": {"code": "42", "description": "No ad"}})", "application/json"})
        .ReplyOnce({200, R"({"error": {"code": "7", "description": "Bad space"}})", "application/json"})
        .Reply({200, R"({"type": "IMG", "image": ")" + Server.Url("/img/b.png") + R"(", "click": "https://example.org/click"})", "application/json"});
    Server.On("GET", "/img/b.png").Reply({200, PngBytes(), "image/png"});
    using Veltrix::WinUtils::Log::Logger;
    Veltrix::WinUtils::Log::FileLogger::Stop(); // the log follows this test's data folder
    const auto level = Logger::Level();
    // The level is set to WARN so the id warning reaches the log file; the previous level is put
    // back once the check is done.
    Logger::SetLevel(Logger::LogLevel::WARN);
    auto banner = std::make_shared<Smaato>();
    // Because one id is not a number, both pub and adspace are sent as "0", even though the
    // secondary id is numeric.
    banner->SetAppId("11OO042"); // letters O for zeros
    banner->SetSecondaryId("130000008");
    Outcome outcome;
    Watch(*banner, outcome);

    banner->RequestNewElement();
    ASSERT_TRUE(PumpUntil([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.noAd, 1);
    EXPECT_EQ(Server.Requests().at(0).QueryValue("pub"), "0");
    EXPECT_EQ(Server.Requests().at(0).QueryValue("adspace"), "0");
    EXPECT_NE(Veltrix::WinUtils::Log::FileLogger::ReadLog().find("Smaato: a network id is not a number"), std::string::npos);
    Logger::SetLevel(level);

    outcome = {};
    banner->SetAppId("1100042");
    banner->RequestNewElement();
    ASSERT_TRUE(PumpUntil([&] { return outcome.Done(); }));
    // The error text is built as code, colon, description: "7" and "Bad space" give "7:Bad space".
    EXPECT_EQ(outcome.errors, std::vector<std::string>{"7:Bad space"});
    // With a numeric app id the real value is sent again.
    EXPECT_EQ(Server.Requests().back().QueryValue("pub"), "1100042");

    outcome = {};
    const auto view = banner->RequestNewElement();
    ASSERT_TRUE(PumpUntil([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.received, 1);
    ASSERT_NE(view, nullptr);
    // The image is stored in a folder under the test's local data area; the view shows that stored
    // file.
    EXPECT_EQ(view->property("source").toUrl().toLocalFile().toStdString(), LocalFile("SOMA/b.png").string());
    banner->Engage();
    EXPECT_EQ(Opened, std::vector<std::string>{"https://example.org/click"});
}

// The in-house banner manager against the fake back end: an arrived ad goes on screen;
// a no-fill is not asked again.
TEST_F(BannerProvidersTest, InHouseManager_ShowsWhatArrives)
{
    // The first ad request gets a no-fill code and every later one an ad.
    Server.On("GET", "/primary/ad/ad.jsp")
        .ReplyOnce({200, R"({"code": "E1"})", "application/json"})
        .Reply({200, R"({"ad": {"imageURL": ")" + Server.Url("/img/house.png") + R"(", "actionURL": "https://example.org/"}})", "application/json"});
    Server.On("GET", "/img/house.png").Reply({200, PngBytes(), "image/png"});
    auto adManager = std::make_shared<Veltrix::Ads::AdManager>();
    adManager->SetAppData(AppData);
    // The banner manager is built over the ad manager that holds the AppData, which supplies the
    // request's application id.
    Veltrix::Ads::InHouseBannerManager inHouse(adManager);
    Veltrix::Ads::AdSettings settings;
    settings.ClientCountryCode = "US";
    inHouse.Initialize(settings);
    // Right after Initialize, the banner control's label is visible.
    EXPECT_EQ(inHouse.GetBannerControl().LabelVisibility(), Runtime::Xaml::Visibility::Visible);
    int received = 0;
    inHouse.OnAdReceived.connect([&](auto&, const auto&) { ++received; });

    inHouse.RequestAd();
    // The test waits for the first request to reach the server, then pumps for 100 ms with a
    // predicate that never holds.
    ASSERT_TRUE(Server.WaitForRequests(1, std::chrono::seconds(5)));
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    // The 100 ms pump leaves time for a repeat request; the count staying at 1 shows a no-fill is
    // not asked again.
    EXPECT_EQ(Server.RequestCount(), 1u);
    // After a no-fill there is no active instance.
    EXPECT_EQ(inHouse.ActiveInstance(), nullptr);

    // The puzzle id passed here becomes the puzzleId query value of the second request.
    inHouse.RequestAd("parlora/0001.jpg");
    ASSERT_TRUE(PumpUntil([&] { return received == 1; }));
    ASSERT_NE(inHouse.ActiveInstance(), nullptr);
    EXPECT_EQ(inHouse.ActiveInstance()->Type(), BannerType::VxAdProvider);
    EXPECT_FALSE(inHouse.GetBannerControl().OfflineBannerDisplayed());
    EXPECT_TRUE(inHouse.GetBannerControl().FirstAdShown());
    EXPECT_EQ(Server.Requests().at(1).QueryValue("puzzleId"), "parlora/0001.jpg");
}
