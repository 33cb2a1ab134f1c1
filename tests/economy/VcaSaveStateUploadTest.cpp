/*
 * Tests how VcaSaveStateHelper uploads the stored currency state to a FakeBackEnd. SetUp points
 * the server URL and the signing salt at the fake through environment variables, then reloads
 * ServiceSettings so they take effect. It also fixes the clock, the device uid and the back-end
 * identity. TearDown undoes these in reverse order and reloads again after restoring the
 * environment. Each upload is a task that the tests drive by pumping the event loop until it is
 * ready; they then check the recorded request's query, body, headers and signature.
 */
#include "CurrencyTestSupport.h"

#include "economy/VirtualCurrency/Database/VcaDatabase.h"
#include "economy/VirtualCurrency/GoldCoins/GoldCoinsSaveStateHelper.h"
#include "economy/VirtualCurrency/VcaSaveStateHelper.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/WinRTDeviceManager.h"
#include "runtime/clock/VirtualClock.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Veltrix::Parlora::VirtualCurrency;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;

namespace EconomyTests {
namespace {

constexpr const char* Salt = "testSalt-11";
constexpr const char* Platform = "Windows";
constexpr const char* ApplicationId = "vxwinmimblet";
constexpr const char* UserAgent = "vxwinmimblet/1.2.3.4";
constexpr const char* Uid = "device-uid-1";
// The path ends with the platform and the application id that the identity source supplies in
// SetUp.
constexpr const char* Path = "/rest/parlora/v1/vca/save-state-v2/Windows/vxwinmimblet/";

class FixedUidDevice final : public Veltrix::WinUtils::WinRTDeviceManager {
public:
    std::string UID() override { return Uid; }
};

// The signature as the back end computes it, written out here on its own.
std::string ExpectedSig(const RecordedRequest& request)
{
    // A query value of "true" becomes "True" and anything else "False", so the signed text spells
    // flags differently from the query.
    const auto flag = [&](const char* name) { return request.QueryValue(name) == "true" ? "True" : "False"; };
    // The fields are joined in a fixed order with no separators, ending with the body and the
    // salt; fbLikeRewarded is not part of it.
    const std::string text = std::string(Platform) + ApplicationId + *request.QueryValue("uid") + *request.QueryValue("timestamp")
        + *request.QueryValue("gcBalance") + *request.QueryValue("gcTotalPurchased") + flag("pushRewarded")
        + flag("newsletterRewarded") + flag("twitterFollowRewarded") + flag("youtubeSubscribeRewarded")
        + *request.QueryValue("saveMode") + request.Body + Salt;
    // The signature is the lower-case hex form of the SHA-1 hash of that text.
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1).toHex().toStdString();
}

class SaveStateUpload : public CurrencyTest {
protected:
    void SetUp() override
    {
        CurrencyTest::SetUp();
        Environment.Set("MIMBLET_SERVER_URL", m_server.BaseUrl());
        Environment.Set("MIMBLET_VCA_STATE_SALT", Salt);
        // Reloading after setting the environment is what makes the new URL and salt be read.
        Veltrix::Core::ServiceSettings::Reload();
        Runtime::Clock::SetCurrent(m_clock);
        Veltrix::WinUtils::DeviceManager::SetCurrent(std::make_shared<FixedUidDevice>());
        VcaSaveStateHelper::SetIdentitySource([] { return VcaBackEndIdentity {Platform, ApplicationId, UserAgent}; });
        // Each POST to Path answers 200 unless the test reroutes it.
        m_server.On("POST", Path).Reply(FakeReply(200, "ok"));
    }
    void TearDown() override
    {
        VcaSaveStateHelper::SetIdentitySource(nullptr);
        Veltrix::WinUtils::DeviceManager::SetCurrent(nullptr);
        Runtime::Clock::SetCurrent(nullptr);
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        CurrencyTest::TearDown();
    }

    static void StoreState(const VcaAccount& account, std::optional<AddOnStock> stock)
    {
        // Writes straight into the state table, so no manager is involved in what gets uploaded.
        Database::VcaDatabase::Instance()->StateTable().SetAccountAndStock(account, std::move(stock));
    }

    static bool Send(SaveMode mode = SaveMode::Update)
    {
        auto task = VcaSaveStateHelper::SendState(false, mode);
        // The task completes only while the event loop is pumped; after a timeout the failure is
        // recorded and the result is still read.
        EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return task.isReady(); }));
        return RuntimeTests::ResultOf(task);
    }

    RecordedRequest LastRequest() const
    {
        const auto requests = m_server.Requests();
        EXPECT_FALSE(requests.empty());
        // With no request recorded, an empty RecordedRequest is returned after the failure is
        // noted, so later checks compare against empty values.
        return requests.empty() ? RecordedRequest {} : requests.back();
    }

    FakeBackEnd m_server;
    std::shared_ptr<Runtime::VirtualClock> m_clock = std::make_shared<Runtime::VirtualClock>();
    TestSupport::ScopedEnvironment Environment;
};

TEST_F(SaveStateUpload, EachCurrency_UploadsItsOwnStoredState)
{
    // Given food under the shared keys and gold coins under their own
    VcaSaveStateHelper food;
    GoldCoinsSaveStateHelper goldCoins;
    // Food's balance of 8 goes under the shared keys, while gold coins' 40 and "hat" go under
    // their own, so each upload has to read its own state.
    food.SaveState(VcaAccount(true, 8, 0, false, false, false, false, false), AddOnStock());
    goldCoins.SaveState(VcaAccount(true, 40, 0, false, false, false, false, false), AddOnStock({"hat"}));

    // When each uploads, each sends its own balance and add-ons
    goldCoins.PostSendUpdateState();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return m_server.RequestCount() == 1; }));
    EXPECT_EQ(LastRequest().QueryValue("gcBalance"), "40");
    EXPECT_NE(LastRequest().Body.find("\"hat\""), std::string::npos);
    food.PostSendUpdateState();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return m_server.RequestCount() == 2; }));
    EXPECT_EQ(LastRequest().QueryValue("gcBalance"), "8");
    EXPECT_EQ(LastRequest().Body.find("\"hat\""), std::string::npos);
    // The uploads finish on this thread.
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(std::chrono::seconds(20)));
    // Once the pool is idle, processEvents runs what the uploads handed back to this thread,
    // before TearDown restores the settings.
    QCoreApplication::processEvents();
}

TEST_F(SaveStateUpload, SendState_PostsQueryInOrderBodyAndIndependentSignature)
{
    // Given a stored account with every flag distinct from its neighbour, and two add-ons
    StoreState(VcaAccount(true, 42, 7, true, false, true, false, true), AddOnStock({"hat", "scarf"}));

    // When
    EXPECT_TRUE(Send());

    // Then
    const RecordedRequest request = LastRequest();
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Path, Path);
    // The query names are compared as a list, so their order is checked too.
    EXPECT_EQ(request.QueryNames(), (std::vector<std::string> {"uid", "timestamp", "gcBalance", "gcTotalPurchased", "pushRewarded",
                                                              "newsletterRewarded", "fbLikeRewarded", "twitterFollowRewarded",
                                                              "youtubeSubscribeRewarded", "saveMode", "sig"}));
    // The timestamp is the virtual clock's wall time, so it is known in advance.
    const TestSupport::NameValueList expectedValues {
        {"uid", Uid}, {"timestamp", std::to_string(m_clock->WallTimeMs())}, {"gcBalance", "42"}, {"gcTotalPurchased", "7"},
        {"pushRewarded", "true"}, {"newsletterRewarded", "false"}, {"fbLikeRewarded", "true"}, {"twitterFollowRewarded", "false"},
        {"youtubeSubscribeRewarded", "true"}, {"saveMode", "UPDATE"}};
    for (const auto& [name, value] : expectedValues)
        EXPECT_EQ(request.QueryValue(name), value) << name;
    // With no receipts or tlogs, both lists are sent empty next to the add-on ids.
    EXPECT_EQ(request.Body, R"({"addons":["hat","scarf"],"receipts":[],"tlogs":[]})");
    // The signature is recomputed from the request as sent, not taken from the helper.
    EXPECT_EQ(request.QueryValue("sig"), ExpectedSig(request));
    EXPECT_EQ(request.Header("User-Agent"), UserAgent);
    // rfind at position 0 is a prefix check, so a charset after "application/json" is still
    // accepted.
    EXPECT_EQ(request.Header("Content-Type").value_or("").rfind("application/json", 0), 0u);
}

// Against a reference send: which changes reach the signature. Only the Facebook-like
// flag is sent unsigned.
TEST_F(SaveStateUpload, SignatureCoversEverythingButFacebookFlag)
{
    const VcaAccount reference(true, 10, 0, false, false, false, false, false);
    StoreState(reference, std::nullopt);
    ASSERT_TRUE(Send());
    const RecordedRequest first = LastRequest();
    EXPECT_EQ(first.Body, R"({"addons":[],"receipts":[],"tlogs":[]})") << "no stock: an empty list";

    struct Case {
        const char* name;
        VcaAccount account;
        SaveMode mode;
        bool sigChanges;
    };
    // Each case copies the reference and changes a single field, so any change in the signature
    // comes from that field alone.
    const auto with = [&](auto change) {
        VcaAccount account = reference;
        change(account);
        return account;
    };
    const std::vector<Case> cases {
        {"fbLikeRewarded", with([](VcaAccount& a) { a.SetFacebookLikeRewarded(true); }), SaveMode::Update, false},
        {"pushRewarded", with([](VcaAccount& a) { a.SetPushRewarded(true); }), SaveMode::Update, true},
        {"youtubeSubscribeRewarded", with([](VcaAccount& a) { a.SetYoutubeSubscribeRewarded(true); }), SaveMode::Update, true},
        {"gcBalance", with([](VcaAccount& a) { a.SetBalance(11); }), SaveMode::Update, true},
        {"saveMode", reference, SaveMode::Adjusted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreState(c.account, std::nullopt);
        ASSERT_TRUE(Send(c.mode));
        const RecordedRequest request = LastRequest();

        // Every case is compared with the first send, not the previous one. The first check proves
        // the field really changed, and the second checks whether the signature followed it.
        EXPECT_NE(request.QueryValue(c.name), first.QueryValue(c.name));
        EXPECT_EQ(request.QueryValue("sig") != first.QueryValue("sig"), c.sigChanges);
        EXPECT_EQ(request.QueryValue("sig"), ExpectedSig(request));
    }
    EXPECT_EQ(LastRequest().QueryValue("saveMode"), "ADJUSTED");
}

TEST_F(SaveStateUpload, NotTaken_ReportsFailure)
{
    StoreState(VcaAccount(true, 1, 0, false, false, false, false, false), std::nullopt);
    // Only 200 counts as taken, so 201 fails just as 500 does.
    for (const int status : {201, 500}) {
        SCOPED_TRACE(status);
        // Routes are cleared first so the new status replaces the one set up in SetUp.
        m_server.ClearRoutes();
        m_server.On("POST", Path).Reply(FakeReply(status, "no"));
        EXPECT_FALSE(Send());
    }
}

TEST_F(SaveStateUpload, NothingConfiguredOrSkipped_SendsNothing)
{
    StoreState(VcaAccount(true, 1, 0, false, false, false, false, false), std::nullopt);

    // With the first argument true, SendState skips the upload and returns an already-finished
    // task holding false.
    auto skipped = VcaSaveStateHelper::SendState(true, SaveMode::Update);
    ASSERT_TRUE(skipped.isReady()) << "a skipped send finishes at once";
    EXPECT_FALSE(RuntimeTests::ResultOf(skipped));

    // Without an identity source nothing is sent.
    VcaSaveStateHelper::SetIdentitySource(nullptr);
    EXPECT_FALSE(Send());

    VcaSaveStateHelper::SetIdentitySource([] { return VcaBackEndIdentity {Platform, ApplicationId, UserAgent}; });
    // An empty server URL also stops the upload.
    Environment.Set("MIMBLET_SERVER_URL", "");
    EXPECT_FALSE(Send());

    // None of the three attempts reached the fake server.
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

// The upload carries the state stored when it was started, even when the UI thread
// changes it before the upload has run.
TEST_F(SaveStateUpload, SendState_UploadsStateOfTheMomentItWasStarted)
{
    TestCurrencyManager manager;
    manager.Setup(GridWithBalance(20));

    // The upload starts at balance 20. The free currency raising it to 25 comes before the loop is
    // pumped, yet the request still carries 20.
    auto upload = VcaSaveStateHelper::SendState(false, SaveMode::Update);
    manager.GotFreeCurrency("gc", "daily", std::nullopt, 5);

    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return upload.isReady(); }));
    EXPECT_TRUE(RuntimeTests::ResultOf(upload));
    EXPECT_EQ(LastRequest().QueryValue("gcBalance"), "20");
}

} // namespace
} // namespace EconomyTests
