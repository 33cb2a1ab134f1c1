// The push manager against a fake back end and a fake push relay (one scripted server on
// 127.0.0.1): registration requests, renewal in virtual time, opt-out, payloads and toasts.

#include "NetworkTestSupport.h"

#include "network/Notifications/PushNotificationChannel.h"
#include "network/Notifications/PushNotificationManager.h"
#include "network/Parlora/Events/WinRTPushNotificationManager.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/Base64.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Web/CurlSockets.h"
#include "runtime/notifications/ToastNotifier.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeBackEnd.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

using namespace std::chrono_literals;
using Veltrix::Gleamnet::Notifications::PushNotificationChannel;
using Veltrix::Gleamnet::Notifications::PushNotificationManager;
using Veltrix::Gleamnet::Notifications::PushNotificationReceivedEventArgs;
using Veltrix::Gleamnet::Promo::Grid::GridManager;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::Events::WinRTPushNotificationManager;

namespace {

constexpr const char* PutPath = "/rest/parlora/v1/push-notification/put/Windows/";
constexpr const char* DeletePath = "/rest/parlora/v1/push-notification/delete/vxwinmimblet/uid-1/";

// Values handed over from pool threads, taken in order by the test thread.
template <typename T>
class Inbox {
public:
    void Put(T value)
    {
        std::lock_guard lock(m_mutex);
        m_values.push_back(std::move(value));
        m_changed.notify_all();
    }
    std::optional<T> Take(std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [&] { return !m_values.empty(); }))
            return std::nullopt;
        T value = std::move(m_values.front());
        m_values.pop_front();
        return value;
    }
    size_t Size()
    {
        std::lock_guard lock(m_mutex);
        return m_values.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_values;
};

class RecordingNotifier final : public Runtime::IToastNotifier {
public:
    void Show(const Runtime::ToastContent& toast) override { Shown.Put(toast); }
    Inbox<Runtime::ToastContent> Shown;
};

class SwitchableDevice final : public NetworkTests::FixedDevice {
public:
    bool IsNetworkAvaliable() override { return Online.load(); }
    std::atomic<bool> Online = true;
};

std::string Base64Of(const std::string& text)
{
    return Veltrix::Utils::Base64::Encode(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), true);
}

std::string Toast(const std::string& launch)
{
    return "<toast launch=\"" + launch + "\"><visual><binding template=\"ToastText02\"><text id=\"1\">Free food</text>"
           "<text id=\"2\">Come back</text></binding></visual></toast>";
}

std::string Notification(const std::string& type, const std::string& content)
{
    return nlohmann::json{{"type", type}, {"content", content}}.dump();
}

// The lines of `log` at a level (`prefix`, "WARN ") that the push manager wrote: a channel
// an earlier step opened may still speak of its own polls.
std::vector<std::string> ManagerLines(const TestSupport::CapturedLog& log, const std::string& prefix)
{
    auto lines = log.LinesStartingWith(prefix);
    std::erase_if(lines, [](const std::string& line) { return line.find("#PushNotificationManager -- ") == std::string::npos; });
    return lines;
}

} // namespace

class PushNotificationTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        Veltrix::WinUtils::DeviceManager::SetCurrent(Online);
        Environment.Set("MIMBLET_SERVER_URL", Server.BaseUrl());
        Environment.Set("MIMBLET_PUSH_RELAY_URL", Server.BaseUrl());
        Veltrix::Core::ServiceSettings::Reload();
        Runtime::ToastNotifier::SetCurrent(Notifier);
        OpenChannelAs("/ch/first");
        Server.On("GET", "/ch/first/next").Reply({503});
        Server.On("GET", "/ch/second/next").Reply({503});
        Server.On("POST", "/ch/first/close").Reply({200});
        Server.On("POST", "/ch/second/close").Reply({200});
        Server.On("GET", PutPath).Reply({200, "ok"});
        Server.On("GET", DeletePath).Reply({200, "ok"});
        // Settings bind to the store open when they are made: this test's.
        Grid = std::make_shared<GridManager>();
        Manager = std::make_shared<PushNotificationManager>();
        Grid->SetAppData(MakeAppData());
        Manager->SetAppData(MakeAppData());
        Manager->SetGridManager(Grid);
        Manager->OnSubscribedToPushNotifications.connect([this](bool registered) { Outcomes.Put(registered); });
    }
    void TearDown() override
    {
        Manager.reset();
        Runtime::ThreadPool::WaitForIdle(10s);
        Environment.Restore();
        Runtime::ToastNotifier::SetCurrent(nullptr);
        NetworkTest::TearDown();
        Veltrix::Core::ServiceSettings::Reload();
    }

    // The relay's next channel (every later one too, until called again).
    void OpenChannelAs(const std::string& path, std::int64_t expiration = 1704240000000)
    {
        Server.On("POST", "/channels").Reply({200, nlohmann::json{{"uri", Server.Url(path)}, {"expirationTime", expiration}}.dump(), "application/json"});
    }

    void LoadGrid() { ASSERT_TRUE(Grid->ApplyNewGridData(std::string("{}"))); }

    std::vector<TestSupport::RecordedRequest> RequestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<TestSupport::RecordedRequest> found;
        for (const auto& request : Server.Requests()) {
            if (request.Method == method && request.Path == path)
                found.push_back(request);
        }
        return found;
    }

    // Subscribes with a grid loaded and waits for the outcome.
    void Register()
    {
        LoadGrid();
        Manager->SubscribeToPushNotifications();
        ASSERT_EQ(Outcomes.Take(), true);
    }

    void Settle() { ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(10s)); }

    TestSupport::FakeBackEnd Server;
    std::shared_ptr<SwitchableDevice> Online = std::make_shared<SwitchableDevice>();
    std::shared_ptr<RecordingNotifier> Notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<GridManager> Grid;
    std::shared_ptr<PushNotificationManager> Manager;
    Inbox<bool> Outcomes;
};

TEST_F(PushNotificationTest, Register_OpensTheChannelAndSendsItsAddressWithTheQueryInOrder)
{
    Register();

    const auto opens = RequestsTo("POST", "/channels");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(opens[0].Body), (nlohmann::json{{"app", "vxwinmimblet"}}));
    const auto puts = RequestsTo("GET", PutPath);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].QueryNames(), (std::vector<std::string>{"appname", "v", "uid", "model", "os", "lc", "lv", "tz", "tzo", "pt"}));
    EXPECT_EQ(puts[0].QueryValue("appname"), "vxwinmimblet");
    EXPECT_EQ(puts[0].QueryValue("v"), "1.2.3.4");
    EXPECT_EQ(puts[0].QueryValue("uid"), "uid-1");
    EXPECT_EQ(puts[0].QueryValue("model"), "Maker Model X");
    EXPECT_EQ(puts[0].QueryValue("os"), "6.1.0");
    EXPECT_EQ(puts[0].QueryValue("lc"), "de");
    EXPECT_EQ(puts[0].QueryValue("lv"), "2.8.2.0");
    const std::int64_t offset = QDateTime::fromMSecsSinceEpoch(Clock->WallTimeMs()).offsetFromUtc();
    EXPECT_EQ(puts[0].QueryValue("tzo"), std::to_string(offset));
    EXPECT_EQ(puts[0].QueryValue("pt"), "WNS|" + Server.Url("/ch/first"));
    EXPECT_TRUE(puts[0].Header("User-Agent").has_value());
    EXPECT_TRUE(PushNotificationManager::IsSubscribed());

    // A second subscribe while the channel is open only logs.
    Manager->SubscribeToPushNotifications();
    Settle();
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 1u);
    EXPECT_EQ(Outcomes.Size(), 0u);
}

TEST_F(PushNotificationTest, PutFails_StillRegisteredButTheNextCheckOpensAndSendsAgain)
{
    Server.On("GET", PutPath).ReplyOnce({500, "down"});
    Register();
    EXPECT_TRUE(PushNotificationManager::IsSubscribed());

    // The stored channel data was dropped, so the next check reopens and resends.
    Manager->CheckAndReloadPushChannel();
    EXPECT_EQ(Outcomes.Take(), true);
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 2u);
    EXPECT_EQ(RequestsTo("GET", PutPath).size(), 2u);
}

TEST_F(PushNotificationTest, Unsubscribe_DeletesAtTheBackEndAndClosesTheChannel)
{
    Register();
    Manager->UnSubscribeFromPushNotifications();
    EXPECT_EQ(Outcomes.Take(), false);
    Settle();

    const auto deletes = RequestsTo("GET", DeletePath);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].RawQuery, "uid=uid-1");
    EXPECT_EQ(RequestsTo("POST", "/ch/first/close").size(), 1u);
    EXPECT_FALSE(PushNotificationManager::IsSubscribed());

    // Not subscribed any more: a second opt-out sends nothing.
    Manager->UnSubscribeFromPushNotifications();
    Settle();
    EXPECT_EQ(RequestsTo("GET", DeletePath).size(), 1u);
}

TEST_F(PushNotificationTest, RenewalWindow_ReopensOnlyAfter48HoursAndResendsOnlyANewAddress)
{
    Register();

    // Exactly 48 hours later the channel is still fresh.
    Clock->Advance(48h);
    Manager->CheckAndReloadPushChannel();
    Settle();
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 1u);

    // Past the window the channel is reopened; the same address is not sent again.
    Clock->Advance(1ms);
    Manager->CheckAndReloadPushChannel();
    EXPECT_EQ(Outcomes.Take(), true);
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 2u);
    EXPECT_EQ(RequestsTo("GET", PutPath).size(), 1u);

    // A renewal that brings a new address sends it, even with a later expiry.
    OpenChannelAs("/ch/second", 1704999999000);
    Clock->Advance(49h);
    Manager->CheckAndReloadPushChannel();
    EXPECT_EQ(Outcomes.Take(), true);
    const auto puts = RequestsTo("GET", PutPath);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].QueryValue("pt"), "WNS|" + Server.Url("/ch/second"));
    // The renewal that kept the address left the channel open at the relay; the one that
    // replaced it closed it.
    EXPECT_EQ(RequestsTo("POST", "/ch/first/close").size(), 1u);
}

TEST_F(PushNotificationTest, RenewalWindow_OnTheDevelopmentPlatformIsOneMinute)
{
    Grid->SetAppData(MakeAppData(true));
    Manager->SetAppData(MakeAppData(true));
    Register();

    Clock->Advance(61s);
    Manager->CheckAndReloadPushChannel();
    EXPECT_EQ(Outcomes.Take(), true);
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 2u);
}

TEST_F(PushNotificationTest, BeforeTheGrid_WaitsAndRetriesOnceAGridIsLoaded)
{
    Manager->SubscribeToPushNotifications();
    Settle();
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 0u);

    LoadGrid();
    EXPECT_EQ(Outcomes.Take(), true);
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 1u);
}

TEST_F(PushNotificationTest, NotWantedOrOffline_OpensNothing)
{
    LoadGrid();
    Manager->CheckAndReloadPushChannel();   // never asked for
    Online->Online = false;
    Manager->SubscribeToPushNotifications();
    Settle();
    EXPECT_EQ(Server.RequestCount(), 0u);

    Online->Online = true;
    Manager->CheckAndReloadPushChannel();
    EXPECT_EQ(Outcomes.Take(), true);
}

TEST_F(PushNotificationTest, OpenFailsWhileSubscribed_IsNotLeftInProgress)
{
    Register();
    Server.On("POST", "/channels").Reply({500, "relay down"});
    Clock->Advance(49h);
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::WARN);
    Manager->CheckAndReloadPushChannel();
    Settle();
    EXPECT_EQ(Outcomes.Size(), 0u);   // nothing reported: still subscribed
    EXPECT_TRUE(PushNotificationManager::IsSubscribed());
    // The relay's refusal is its own doing: one warning in words, no error.
    const auto warnings = ManagerLines(log, "WARN ");
    ASSERT_EQ(warnings.size(), 1u) << log.Text();
    EXPECT_NE(warnings[0].find("The push channel request failed: the server answered with an error status (HTTP status 500)"),
              std::string::npos)
        << warnings[0];
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();

    // The next check tries again instead of finding a registration "in progress".
    OpenChannelAs("/ch/second");
    Manager->CheckAndReloadPushChannel();
    EXPECT_EQ(Outcomes.Take(), true);
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 3u);
}

TEST_F(PushNotificationTest, OpenGetsNoUsableChannel_IsOneWarningInWords)
{
    // Given a relay whose channel replies cannot be used
    Register();
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::WARN);
    for (const auto& [reply, words] : std::vector<std::pair<std::string, std::string>>{
             {"not json", "its reply is not readable"},
             {nlohmann::json{{"uri", "file:///etc/passwd"}, {"expirationTime", 1}}.dump(), "the channel address it gave is not an http(s) address"}}) {
        SCOPED_TRACE(reply);
        Server.On("POST", "/channels").Reply({200, reply, "application/json"});
        Clock->Advance(49h);
        log.Clear();

        // When the channel is renewed
        Manager->CheckAndReloadPushChannel();
        Settle();

        // Then one warning says what the relay gave, and the app stays subscribed
        const auto warnings = ManagerLines(log, "WARN ");
        ASSERT_EQ(warnings.size(), 1u) << log.Text();
        EXPECT_NE(warnings[0].find("The push relay gave no usable channel: " + words), std::string::npos) << warnings[0];
        EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
        EXPECT_TRUE(PushNotificationManager::IsSubscribed());
    }
}

TEST_F(PushNotificationTest, NoRelayConfigured_ReportsNotRegisteredAndSendsNothing)
{
    Environment.Unset("MIMBLET_PUSH_RELAY_URL");
    Veltrix::Core::ServiceSettings::Reload();
    LoadGrid();
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
    Manager->SubscribeToPushNotifications();
    EXPECT_EQ(Outcomes.Take(), false);
    EXPECT_EQ(Server.RequestCount(), 0u);
    // A relay left unconfigured is a choice, not a fault.
    EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
    const auto infos = ManagerLines(log, "INFO ");
    EXPECT_EQ(std::ranges::count_if(infos, [](const std::string& line) { return line.ends_with("No push relay is configured: no push notifications"); }),
              1)
        << log.Text();
}

TEST_F(PushNotificationTest, OptOutDuringRegistration_StaysOffAndTheAddressIsDeleted)
{
    Server.On("GET", PutPath).Reply(TestSupport::FakeReply(200, "ok").Delayed(300ms));
    auto adapter = WinRTPushNotificationManager::Create();
    adapter->Wire(Grid, MakeAppData());
    Inbox<bool> changes;
    adapter->SubscriptionChanged.connect([&](bool subscribed) { changes.Put(subscribed); });
    LoadGrid();
    ParloraApplicationSettings::SetPushNotifications(true);
    adapter->OnAppStart();
    ASSERT_TRUE(Server.WaitForRequests(2, 5s));   // the channel and the put under way

    // The user turns push off while the put is under way.
    ParloraApplicationSettings::SetPushNotifications(false);
    adapter->Manager()->UnSubscribeFromPushNotifications();

    EXPECT_EQ(changes.Take(), false);
    Settle();
    EXPECT_EQ(changes.Size(), 0u);
    EXPECT_FALSE(ParloraApplicationSettings::PushNotifications());
    EXPECT_FALSE(PushNotificationManager::IsSubscribed());
    EXPECT_EQ(RequestsTo("GET", DeletePath).size(), 1u);
}

TEST_F(PushNotificationTest, OptOutWhileARenewalFails_StaysOffAndTheRegisteredAddressIsDeleted)
{
    Register();
    Inbox<bool> opening;
    Server.On("POST", "/channels").Respond([&](const TestSupport::RecordedRequest&) {
        opening.Put(true);
        return TestSupport::FakeReply(500, "relay down").Delayed(300ms);
    });
    Clock->Advance(49h);
    Manager->CheckAndReloadPushChannel();
    ASSERT_TRUE(opening.Take());   // the renewal under way

    Manager->UnSubscribeFromPushNotifications();

    EXPECT_EQ(Outcomes.Take(), false);
    Settle();
    EXPECT_FALSE(PushNotificationManager::IsSubscribed());
    EXPECT_EQ(RequestsTo("GET", DeletePath).size(), 1u);
    EXPECT_EQ(RequestsTo("POST", "/ch/first/close").size(), 1u);
}

TEST_F(PushNotificationTest, ChannelAddress_IsNeverWrittenToTheLog)
{
    const auto savedLevel = Veltrix::WinUtils::Log::Logger::Level();
    const std::string savedPath = Veltrix::WinUtils::Log::FileLogger::LogPath();
    Veltrix::WinUtils::Log::FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / "VxNativeLog.txt").string());
    Veltrix::WinUtils::Log::Logger::SetLevel(Veltrix::WinUtils::Log::Logger::LogLevel::VERBOSE);
    Veltrix::WinUtils::Log::FileLogger::Clear();
    OpenChannelAs("/ch/secret-capability");
    Server.On("GET", PutPath).ReplyOnce({500, "down"});
    Register();
    Manager->UnSubscribeFromPushNotifications();
    EXPECT_EQ(Outcomes.Take(), false);
    Settle();
    const std::string log = Veltrix::WinUtils::Log::FileLogger::ReadLog();
    Veltrix::WinUtils::Log::Logger::SetLevel(savedLevel);
    Veltrix::WinUtils::Log::FileLogger::Stop();
    Veltrix::WinUtils::Log::FileLogger::SetLogPath(savedPath);
    EXPECT_NE(log.find("Sending push token to server"), std::string::npos);
    EXPECT_EQ(log.find("secret-capability"), std::string::npos) << log;
    // Nor the device id, which the put and the delete addresses carry.
    EXPECT_EQ(RequestsTo("GET", DeletePath).size(), 1u);
    EXPECT_EQ(log.find("uid-1"), std::string::npos) << log;
}

TEST_F(PushNotificationTest, LegacyFlag_IsCarriedOverOnce)
{
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool> legacy("PushNotificationsSettingsKey", false);
    legacy.SetValue(true);
    Manager->Init();
    EXPECT_FALSE(legacy.Exists());
    EXPECT_TRUE((Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>("PushChannelShouldSubscribe", false).Value()));
}

// Payloads: the reward flag from an incoming notification and from a launch argument.
struct PayloadCase {
    const char* name;
    std::optional<std::string> reward;   // none: no "reward" member
    bool isReward;
};

class PushPayloadTest : public PushNotificationTest, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(PushPayloadTest, RewardFlag_FromANotificationAndFromALaunch)
{
    const PayloadCase& c = GetParam();
    nlohmann::json payload{{"pnd", "42"}};
    if (c.reward)
        payload["reward"] = *c.reward;
    const std::string launch = Base64Of(payload.dump());

    auto adapter = WinRTPushNotificationManager::Create();
    adapter->Wire(Grid, MakeAppData());
    Inbox<bool> received;
    adapter->PushNotificationReceived.connect([&](bool reward) { received.Put(reward); });

    // From a launch: only a reward push raises the event.
    adapter->ParseLaunchArguments(launch);
    EXPECT_EQ(adapter->IsRewardPushPending(), c.isReward);
    if (c.isReward) {
        EXPECT_EQ(received.Take(), true);
    }
    EXPECT_EQ(received.Size(), 0u);
    adapter->RewardPushFulfilled();
    EXPECT_FALSE(adapter->IsRewardPushPending());

    // From a toast on the channel: always raised, with the flag; the toast is not shown.
    Server.On("GET", "/ch/first/next").ReplyOnce({200, Notification("toast", Toast(launch)), "application/json"});
    adapter->Manager()->OnSubscribedToPushNotifications.connect([&](bool registered) { Outcomes.Put(registered); });
    LoadGrid();
    adapter->Manager()->SubscribeToPushNotifications();
    ASSERT_EQ(Outcomes.Take(), true);
    EXPECT_EQ(received.Take(), c.isReward);
    EXPECT_EQ(adapter->IsRewardPushPending(), c.isReward);
    Settle();
    EXPECT_EQ(Notifier->Shown.Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Payloads, PushPayloadTest,
                         ::testing::Values(PayloadCase{"Absent", std::nullopt, false}, PayloadCase{"LowerTrue", "true", true},
                                           PayloadCase{"CapitalTrue", "True", true}, PayloadCase{"Yes", "yes", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PushPayload, Parse_AcceptsOnlyBase64OfAJsonObjectOfScalars)
{
    EXPECT_EQ(PushNotificationManager::ParsePayload(Base64Of(R"({"reward":"true","n":3,"b":false})")),
              (PushNotificationManager::Payload{{"reward", "true"}, {"n", "3"}, {"b", "false"}}));
    EXPECT_FALSE(PushNotificationManager::ParsePayload(R"({"reward":"true"})"));   // plain JSON
    EXPECT_FALSE(PushNotificationManager::ParsePayload("not base64!"));
    EXPECT_FALSE(PushNotificationManager::ParsePayload(Base64Of("[1,2]")));
    EXPECT_FALSE(PushNotificationManager::ParsePayload(Base64Of(R"({"a":{"b":"c"}})")));
    EXPECT_FALSE(PushNotificationManager::ParsePayload(Base64Of("{\"a\":\"\xff\"}")));   // not UTF-8
}

TEST_F(PushNotificationTest, LaunchArgumentThatIsNoPayload_IsIgnored)
{
    auto adapter = WinRTPushNotificationManager::Create();
    int raised = 0;
    adapter->PushNotificationReceived.connect([&](bool) { ++raised; });
    for (const std::string& arguments : std::vector<std::string>{"", R"({"type":"dailyReminder"})", "%%%", Base64Of("[]")})
        EXPECT_NO_THROW(adapter->ParseLaunchArguments(arguments)) << arguments;
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(adapter->IsRewardPushPending());
}

TEST_F(PushNotificationTest, ChannelTheRelayForgot_IsReplacedAMinuteLaterNotAtTheNextRenewal)
{
    Server.On("GET", "/ch/first/next").Reply({410});
    Register();
    ASSERT_TRUE(Server.WaitForRequests(3, 5s)); // open, put, the poll answered 410
    Settle();

    OpenChannelAs("/ch/second");
    Clock->Advance(59s);
    Settle();
    EXPECT_EQ(RequestsTo("POST", "/channels").size(), 1u);
    Clock->Advance(1s);
    EXPECT_EQ(Outcomes.Take(), true);
    const auto puts = RequestsTo("GET", PutPath);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].QueryValue("pt"), "WNS|" + Server.Url("/ch/second"));
    EXPECT_TRUE(RequestsTo("POST", "/ch/first/close").empty()); // the relay forgot it already
}

TEST_F(PushNotificationTest, Channel_RelayAnsweringNothingAtOnce_IsNotPolledWithoutPause)
{
    Server.On("GET", "/ch/first/next").Reply({204});
    auto channel = PushNotificationChannel::Open("vxwinmimblet", "ua");
    channel->Start();
    ASSERT_TRUE(Server.WaitForRequests(2, 5s)); // open, one poll
    Settle();
    EXPECT_EQ(RequestsTo("GET", "/ch/first/next").size(), 1u);
    Clock->Advance(5s);
    ASSERT_TRUE(Server.WaitForRequests(3, 5s));
    Settle();
    EXPECT_EQ(RequestsTo("GET", "/ch/first/next").size(), 2u);
    channel->Close();
}

TEST_F(PushNotificationTest, Channel_ShowsAToastNoHandlerCancelledAndNothingElse)
{
    Server.On("GET", "/ch/first/next")
        .ReplyOnce({200, Notification("raw", "raw data"), "application/json"})
        .ReplyOnce({200, Notification("toast", Toast("abc")), "application/json"})
        .ReplyOnce({200, Notification("toast", Toast("cancel-me")), "application/json"})
        .Reply({410});
    Inbox<std::string> seen;
    auto channel = PushNotificationChannel::Open("vxwinmimblet", "ua");
    channel->PushNotificationReceived.connect([&](PushNotificationReceivedEventArgs& args) {
        args.Cancel = args.Content.find("cancel-me") != std::string::npos;
        seen.Put(args.Content);
    });
    channel->Start();
    ASSERT_TRUE(Server.WaitForRequests(5, 5s));
    Settle();
    const auto toast = Notifier->Shown.Take(1s);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->Title, "Free food");
    EXPECT_EQ(toast->Body, "Come back");
    EXPECT_EQ(toast->Launch, "abc");
    EXPECT_EQ(Notifier->Shown.Size(), 0u);
    channel->Close();
}

// While the relay is away the polls wait longer and longer, doubling up to a cap, and the
// log says so once; its first answer is said once, and polling is back at its pace.
TEST_F(PushNotificationTest, Channel_RelayAway_BacksOffToACap_WarnsOnce_SaysWhenItIsBack)
{
    // Given a channel whose relay fails every poll (503), the log at info level
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
    auto channel = PushNotificationChannel::Open("vxwinmimblet", "ua");
    channel->Start();
    ASSERT_TRUE(Server.WaitForRequests(2, 5s)); // open, the first poll
    Settle();

    // When time passes, each poll comes only once the wait, doubled from the last, is over
    std::size_t polls = 1;
    for (const std::chrono::seconds wait : {5s, 10s, 20s, 40s, 80s, 160s, 300s, 300s}) {
        SCOPED_TRACE(wait.count());
        Clock->Advance(wait - 1ms);
        Settle();
        ASSERT_EQ(RequestsTo("GET", "/ch/first/next").size(), polls);
        Clock->Advance(1ms);
        ASSERT_TRUE(Server.WaitForRequests(1 + ++polls, 5s));
        Settle();
    }
    EXPECT_EQ(PushNotificationChannel::MaxRetryDelay, 300s);

    // And the relay is back: a notification, then "nothing came" answered at once
    Server.On("GET", "/ch/first/next").ReplyOnce({200, Notification("raw", "back"), "application/json"}).Reply({204});
    Clock->Advance(300s);
    polls += 2; // the notification's poll, then the next one at once
    ASSERT_TRUE(Server.WaitForRequests(1 + polls, 5s));
    Settle();

    // Then polling is back at its pace: 5 s after an answer that came at once
    Clock->Advance(5s - 1ms);
    Settle();
    EXPECT_EQ(RequestsTo("GET", "/ch/first/next").size(), polls);
    Clock->Advance(1ms);
    EXPECT_TRUE(Server.WaitForRequests(1 + ++polls, 5s));
    Settle();
    channel->Close();
    Settle();

    // And the log holds one warning for the whole time away and one line for the return
    const auto warnings = log.LinesStartingWith("WARN ");
    ASSERT_EQ(warnings.size(), 1u) << log.Text();
    EXPECT_NE(warnings[0].find("#PushNotificationChannel -- Push relay poll failed: the server answered with error status 503; polled less often"),
              std::string::npos)
        << warnings[0];
    const auto infos = log.LinesStartingWith("INFO ");
    ASSERT_EQ(infos.size(), 1u) << log.Text();
    EXPECT_NE(infos[0].find("#PushNotificationChannel -- The push relay answers again"), std::string::npos) << infos[0];
}

// The waits grow only while the relay fails in a row: once it has answered, its next
// failure waits the first delay again.
TEST_F(PushNotificationTest, Channel_RelayFailingAgainAfterAnAnswer_WaitsTheFirstDelayAgain)
{
    // Given a relay that fails two polls (the waits grow to 10 s), answers the third with a
    // notification, then fails again
    Server.On("GET", "/ch/first/next")
        .ReplyOnce({503})
        .ReplyOnce({503})
        .ReplyOnce({200, Notification("raw", "back"), "application/json"})
        .Reply({503});
    auto channel = PushNotificationChannel::Open("vxwinmimblet", "ua");
    channel->Start();
    ASSERT_TRUE(Server.WaitForRequests(2, 5s)); // open, the first poll
    Settle();
    Clock->Advance(5s);
    Settle();

    // When the wait is over: the answered poll, and the next one at once, which fails
    Clock->Advance(10s);
    Settle();
    ASSERT_EQ(RequestsTo("GET", "/ch/first/next").size(), 4u);

    // Then the poll after that comes the first delay later, not 20 s
    Clock->Advance(PushNotificationChannel::RetryDelay - 1ms);
    Settle();
    EXPECT_EQ(RequestsTo("GET", "/ch/first/next").size(), 4u);
    Clock->Advance(1ms);
    Settle();
    EXPECT_EQ(RequestsTo("GET", "/ch/first/next").size(), 5u);
    channel->Close();
}

// The app's quit ends the poll held open at the relay: no failure of the relay's, so no
// warning, and no poll after it.
TEST_F(PushNotificationTest, Channel_PollEndedByTheAppsQuit_IsNoFailureAndNotRepeated)
{
    // Given a channel whose poll the relay holds open, the log at info level
    using Veltrix::WinUtils::Web::CurlSockets;
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
    Server.On("GET", "/ch/first/next").Reply(TestSupport::FakeReply(204).Delayed(60s));
    auto channel = PushNotificationChannel::Open("vxwinmimblet", "ua");
    channel->Start();
    ASSERT_TRUE(Server.WaitForRequests(2, 5s)); // open, the poll under way

    // When the app quits (every transfer ended), and later time passes
    CurlSockets::EndAll();
    Settle();
    CurlSockets::Reopen();
    Clock->Advance(PushNotificationChannel::MaxRetryDelay);
    Settle();

    // Then nothing was polled again, and the log has no line of the channel's at info level or above
    EXPECT_EQ(RequestsTo("GET", "/ch/first/next").size(), 1u);
    EXPECT_EQ(log.Text().find("#PushNotificationChannel"), std::string::npos) << log.Text();
    channel->Close();
}
