/*
 * Tests the ad network client against a fake back end that the client finds through the
 * MIMBLET_AD_NETWORK_URL environment variable. SetUp wires the client's NewAd, Error, Closed and
 * Click signals into Last and two counters, and swaps the launcher's opener for one that records
 * addresses. Request clears Last, asks for a banner and pumps events until an ad or an error
 * arrives. Interstitial tests install a RecordingPresenter so they can fire its callbacks by hand.
 * TearDown removes the presenter and opener and restores the environment, so these process-wide
 * settings don't carry into the next test.
 */
#include "AdsTestSupport.h"

#include "ads/Network/AdNetworkClient.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/Launcher.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/ScopedEnvironment.h"

#include <QUrl>

using Veltrix::Ads::Network::AdNetworkAd;
using Veltrix::Ads::Network::AdNetworkClient;
using Veltrix::Ads::Network::IInterstitialPresenter;
using RuntimeTests::PumpUntil;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;

namespace {

// What one request ended in.
struct Result {
    // Error holds the reported code and text; Done() turns true once either the ad or the error is
    // set.
    std::optional<AdNetworkAd> Ad;
    std::optional<std::pair<std::string, std::string>> Error;
    bool Done() const { return Ad || Error; }
};

// Keeps what Show received so a test can check the image path and call the click and close
// callbacks itself; with Refuse set, Show returns false and keeps nothing.
class RecordingPresenter final : public IInterstitialPresenter {
public:
    bool Show(const AdNetworkAd& ad, const std::filesystem::path& image, std::function<void()> clicked,
              std::function<void()> closed) override
    {
        if (Refuse)
            return false;
        Shown = ad;
        ShownImage = image;
        Clicked = std::move(clicked);
        ClosedCallback = std::move(closed);
        return true;
    }
    void Close() override
    {
        // std::exchange empties the callback before calling it, so a second Close finds nothing to
        // call.
        if (auto closed = std::exchange(ClosedCallback, nullptr))
            closed();
    }

    bool Refuse = false;
    std::optional<AdNetworkAd> Shown;
    std::filesystem::path ShownImage;
    std::function<void()> Clicked;
    std::function<void()> ClosedCallback;
};

} // namespace

class AdNetworkClientTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        // Settings are read again only by Reload, so the variable must be set before it and before
        // any request.
        Environment.Set("MIMBLET_AD_NETWORK_URL", Server.BaseUrl());
        Veltrix::Core::ServiceSettings::Reload();
        Client->NewAd.connect([this](const AdNetworkAd& ad) { Last.Ad = ad; });
        Client->Error.connect([this](const std::string& code, const std::string& text) { Last.Error.emplace(code, text); });
        Client->Closed.connect([this] { ++Closed; });
        Client->Click.connect([this] { ++Clicks; });
        // Records opened addresses and reports success instead of launching anything.
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) {
            Opened.push_back(url.toString().toStdString());
            return true;
        });
    }
    void TearDown() override
    {
        // The presenter is static on AdNetworkClient, so it would otherwise outlive this test.
        AdNetworkClient::SetInterstitialPresenter(nullptr);
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        AdsTest::TearDown();
    }

    void ServeAd(const std::string& imagePath, const std::string& click = "https://example.org/landing")
    {
        // The click address is pasted into the JSON unescaped, so callers must pass text without
        // quotes or backslashes.
        Server.On("GET", "/v1/banner").Reply({200, R"({"type": "IMG", "image": ")" + Server.Url(imagePath) + R"(", "click": ")" + click + "\"}",
                                               "application/json"});
        Server.On("GET", "/v1/interstitial").Reply({200, R"({"type": "IMG", "image": ")" + Server.Url(imagePath) + R"(", "click": ")" + click + "\"}",
                                                     "application/json"});
    }

    Result Request()
    {
        // Cleared first so Done() reflects only this request; EXPECT rather than ASSERT because
        // gtest's ASSERT macros only work in functions returning void.
        Last = {};
        Client->RequestBanner();
        EXPECT_TRUE(PumpUntil([&] { return Last.Done(); }));
        return Last;
    }

    FakeBackEnd Server;
    std::shared_ptr<AdNetworkClient> Client = std::make_shared<AdNetworkClient>();
    Result Last;
    int Closed = 0;
    int Clicks = 0;
    std::vector<std::string> Opened;
    TestSupport::ScopedEnvironment Environment;
};

TEST_F(AdNetworkClientTest, Banner_ImageLandsInTheSomaFolderUnderItsBaseName)
{
    // The image address carries a query string, yet the expected file name is "banner-1.png": only
    // the path's base name is kept.
    ServeAd("/media/2024/banner-1.png?size=320x50");
    // The explicit length 9 keeps the embedded NUL, so the file check compares every byte.
    Server.On("GET", "/media/2024/banner-1.png").Reply({200, std::string("\x89PNG\0data", 9), "image/png"});
    Client->SetPublisherId(1100042);
    Client->SetAdSpaceId(130000008);
    Client->SetCoppa(true);
    Client->SetStrictFormat(true);

    const Result result = Request();

    // The streamed message is evaluated only when the assertion fails, that is when Ad is empty.
    ASSERT_TRUE(result.Ad) << result.Error->first << " " << result.Error->second;
    EXPECT_EQ(result.Ad->AdType, "IMG");
    EXPECT_EQ(result.Ad->ImageFileName, "banner-1.png");
    EXPECT_EQ(result.Ad->ClickUrl, "https://example.org/landing");
    EXPECT_EQ(AdsTests::ReadText(LocalFile("SOMA/banner-1.png")), std::string("\x89PNG\0data", 9));
    const auto request = Server.Requests().at(0);
    // Checks the parameters' order as well as their names.
    EXPECT_EQ(request.QueryNames(), (std::vector<std::string>{"pub", "adspace", "coppa", "format"}));
    EXPECT_EQ(request.QueryValue("pub"), "1100042");
    EXPECT_EQ(request.QueryValue("adspace"), "130000008");
    EXPECT_EQ(request.QueryValue("coppa"), "true");
    EXPECT_EQ(request.QueryValue("format"), "IMG");
}

// Every way a request can fail ends in one Error with its code, and no file is written
// outside the image folder.
TEST_F(AdNetworkClientTest, Failures_Table)
{
    struct Case {
        std::string reply;
        int status;
        std::string code;
    };
    // Codes by case: "42" and 7 come from the reply, and a numeric 7 is reported as "7"; "-3"
    // covers malformed replies and image addresses that are not http or that end in no usable file
    // name; "-4" a failed image fetch; "-2" a non-200 status.
    const std::vector<Case> cases{
        {R"({"error": {"code": "42", "description": "No ad available"}})", 200, "42"},
        {R"({"error": {"code": 7, "description": "bad space"}})", 200, "7"},
        {R"({"error": "none"})", 200, "-3"},
        {"not json", 200, "-3"},
        {"[]", 200, "-3"},
        {R"({"image": "x"})", 200, "-3"},
        {R"({"type": "IMG", "image": "file:///etc/passwd"})", 200, "-3"},
        {R"({"type": "IMG", "image": ")" + Server.Url("/img/..") + "\"}", 200, "-3"},
        {R"({"type": "IMG", "image": ")" + Server.Url("/img/%2e%2e") + "\"}", 200, "-3"},
        {R"({"type": "IMG", "image": ")" + Server.Url("/img/") + "\"}", 200, "-3"},
        {R"({"type": "IMG", "image": ")" + Server.Url("/img/missing.png") + "\"}", 200, "-4"},
        {"{}", 500, "-2"},
    };
    for (const Case& c : cases) {
        // Routes are rebuilt each round so one case's reply cannot answer the next; only the 404
        // image route is shared.
        Server.ClearRoutes();
        Server.On("GET", "/img/missing.png").Reply({404, "no"});
        Server.On("GET", "/v1/banner").Reply({c.status, c.reply, "application/json"});
        const Result result = Request();
        ASSERT_TRUE(result.Error) << c.reply;
        EXPECT_EQ(result.Error->first, c.code) << c.reply << ": " << result.Error->second;
    }
    // Passes when the SOMA folder is missing or empty.
    EXPECT_FALSE(std::filesystem::exists(LocalFile("SOMA")) && !std::filesystem::is_empty(LocalFile("SOMA")));
}

// Replies and images past their size caps are refused while they arrive: the client
// stops reading there (these bodies are cut off half-way, which only a client that
// read on would notice).
TEST_F(AdNetworkClientTest, OversizedBodies_AreRefusedAtTheirCap)
{
    // Twice the cap, and the connection drops mid-body, so this case passes only if the client
    // stops at the cap.
    Server.On("GET", "/v1/banner").Reply(FakeReply(200, std::string(AdNetworkClient::MaxReplyBytes * 2, ' ')).DroppingMidBody());
    Result result = Request();
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->first, "-3");
    EXPECT_EQ(result.Error->second, "The reply is too large");

    Server.ClearRoutes();
    ServeAd("/img/huge.png");
    Server.On("GET", "/img/huge.png").Reply(FakeReply(200, std::string(AdNetworkClient::MaxImageBytes * 2, 'x')).DroppingMidBody());
    result = Request();
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->first, "-4");
    EXPECT_EQ(result.Error->second, "The image is too large");
    EXPECT_FALSE(std::filesystem::exists(LocalFile("SOMA/huge.png")));
}

TEST_F(AdNetworkClientTest, ClickAddressesOtherThanWeb_AreDropped)
{
    // Each reply still yields an ad; only its click address comes back empty.
    for (const std::string click : {"javascript:alert(1)", "file:///etc/passwd", "vx-123://open", "mailto:a@b"}) {
        Server.ClearRoutes();
        Server.On("GET", "/img/a.png").Reply({200, "png"});
        ServeAd("/img/a.png", click);
        const Result result = Request();
        ASSERT_TRUE(result.Ad) << click;
        EXPECT_EQ(result.Ad->ClickUrl, "") << click;
    }
}

TEST_F(AdNetworkClientTest, NoBaseAddress_SendsNothingAndFails)
{
    // With the variable unset and settings reloaded, the client has no base address.
    Environment.Unset("MIMBLET_AD_NETWORK_URL");
    Veltrix::Core::ServiceSettings::Reload();
    const Result result = Request();
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->first, "-1");
    EXPECT_EQ(Server.RequestCount(), 0u);
}

// Show, click and close through the presenter; every ending raises Closed once, a show
// that cannot happen too.
TEST_F(AdNetworkClientTest, Interstitial_ShowClickClose)
{
    ServeAd("/img/full.png", "https://example.org/offer");
    Server.On("GET", "/img/full.png").Reply({200, "png"});
    auto presenter = std::make_shared<RecordingPresenter>();

    // No presenter, nothing loaded: a failed show still closes
    Client->ShowInterstitial();
    // Closed is raised asynchronously here, hence the pump.
    ASSERT_TRUE(PumpUntil([&] { return Closed == 1; }));

    AdNetworkClient::SetInterstitialPresenter(presenter);
    Client->LoadInterstitial();
    ASSERT_TRUE(PumpUntil([&] { return Last.Done(); }));
    ASSERT_TRUE(Last.Ad);
    Client->ShowInterstitial();
    // With a presenter and a loaded ad, the show is checked right away, with no pumping in
    // between.
    ASSERT_TRUE(presenter->Shown);
    EXPECT_EQ(presenter->ShownImage, LocalFile("SOMA/full.png"));
    // Calls the click callback the client passed to Show: it raises Click and opens the ad's
    // address through the recorded opener.
    presenter->Clicked();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Opened, std::vector<std::string>{"https://example.org/offer"});
    Client->CloseInterstitial();
    EXPECT_EQ(Closed, 2);
    // A second close after the first raises no further Closed.
    Client->CloseInterstitial();
    EXPECT_EQ(Closed, 2);

    // A presenter that refuses
    Last = {};
    Client->LoadInterstitial();
    ASSERT_TRUE(PumpUntil([&] { return Last.Done(); }));
    // Set after loading, so the ad loads and only the show is refused; the client still raises
    // Closed, the third one, and reports nothing shown.
    presenter->Refuse = true;
    Client->ShowInterstitial();
    ASSERT_TRUE(PumpUntil([&] { return Closed == 3; }));
    EXPECT_FALSE(Client->InterstitialShown());
}

TEST_F(AdNetworkClientTest, DestroyedClient_RaisesNothing)
{
    // The 50 ms delay lets the client be destroyed before its reply arrives.
    Server.On("GET", "/v1/banner").Reply(FakeReply(200, R"({"error": {"code": "42"}})").Delayed(std::chrono::milliseconds(50)));
    bool raised = false;
    {
        auto client = std::make_shared<AdNetworkClient>();
        client->Error.connect([&](const std::string&, const std::string&) { raised = true; });
        client->RequestBanner();
    }
    // Waits until the request has reached the server, then pumps for 200 ms with a condition that
    // never holds, so the delayed reply gets processed.
    ASSERT_TRUE(Server.WaitForRequests(1, std::chrono::seconds(5)));
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(raised);
}
