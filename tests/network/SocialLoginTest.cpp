// The social login against a fake Graph server and a scripted login page.

#include "NetworkTestSupport.h"

#include "network/Social/FacebookManager.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "tests/support/FakeBackEnd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;
using Veltrix::Gleamnet::Social::FacebookManager;
using Veltrix::Gleamnet::Social::FacebookSession;
using Veltrix::Gleamnet::Social::IWebAuthenticationBroker;

namespace {

// A login page that records what it was opened with and answers as scripted.
class ScriptedBroker final : public IWebAuthenticationBroker {
public:
    // Records each start address, then answers as scripted: no Answer stands for the user
    // cancelling the login page, otherwise the answer is appended to the callback address, e.g.
    // the callback followed by "#access_token=tok-1&expires_in=3600".
    std::optional<std::string> Authenticate(const std::string& startUri, const std::string& callbackUri) override
    {
        Starts.push_back(startUri);
        if (!Answer)
            return std::nullopt;
        return callbackUri + *Answer;
    }
    // The default grants a token for 3600 seconds. The restore test advances the clock 3601 s to
    // step just past this.
    std::optional<std::string> Answer = "#access_token=tok-1&expires_in=3600";
    std::vector<std::string> Starts;
};

// Only ids 1 and 4 are marked installed, so the friends test expects exactly those two. The
// trailing string entry is not an object, yet the page still counts as a success.
const std::string Friends = R"({"data":[
  {"id":"1","first_name":"Ann","installed":true},
  {"id":"2","first_name":"Bob"},
  {"id":"3","first_name":"Cy","installed":false},
  {"id":"4","first_name":"Di","installed":true},
  "corrupt"]})";

} // namespace

class SocialLoginTest : public NetworkTests::NetworkTest {
protected:
    // Both the Graph address and the login address point at the one fake server. Settings are
    // reloaded before the manager is made, so it uses them.
    void SetUp() override
    {
        NetworkTest::SetUp();
        Environment.Set("MIMBLET_FACEBOOK_GRAPH_URL", Graph.BaseUrl());
        Environment.Set("MIMBLET_FACEBOOK_LOGIN_URL", Graph.BaseUrl());
        Veltrix::Core::ServiceSettings::Reload();
        // The names in this reply are among the strings the log test requires to stay out of the
        // log.
        Graph.On("GET", "/v2.8/me").Reply({200, R"({"id":"42","first_name":"Eve","last_name":"Doe","name":"Eve Doe"})", "application/json"});
        Graph.On("GET", "/v2.8/me/friends").Reply({200, Friends, "application/json"});
        Manager = MakeManager();
        // Outcomes holds "success" or the failure reason, in call order. The tests read it as soon
        // as LogIn returns.
        Manager->OnLogInSuccess.connect([this] { Outcomes.push_back("success"); });
        Manager->OnLogInFailure.connect([this](const std::string& reason) { Outcomes.push_back(reason); });
    }
    void TearDown() override
    {
        // The environment is restored before the reload, so the settings go back to what they were
        // before this test.
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        NetworkTest::TearDown();
    }

    // Every manager gets the same app id and the one shared broker. A manager made later, as after
    // a restart, therefore adds to the same Starts list.
    std::unique_ptr<FacebookManager> MakeManager()
    {
        auto manager = std::make_unique<FacebookManager>();
        manager->SetFbAppId("app-7");
        manager->SetBroker(Broker);
        return manager;
    }

    TestSupport::FakeBackEnd Graph;
    std::shared_ptr<ScriptedBroker> Broker = std::make_shared<ScriptedBroker>();
    std::unique_ptr<FacebookManager> Manager;
    std::vector<std::string> Outcomes;
};

TEST_F(SocialLoginTest, LogIn_AsksForThePermissionsAndSendsTheTokenOnlyInAHeader)
{
    Manager->Init();
    Manager->LogIn({"email", "user_friends"});
    ASSERT_EQ(Outcomes, (std::vector<std::string>{"success"}));
    ASSERT_EQ(Broker->Starts.size(), 1u);
    EXPECT_NE(Broker->Starts[0].find("client_id=app-7"), std::string::npos);
    // public_profile is asked for first even though the caller did not name it. The commas in the
    // scope are percent-encoded as %2C.
    EXPECT_NE(Broker->Starts[0].find("&scope=public_profile%2Cuser_friends%2Cemail"), std::string::npos) << Broker->Starts[0];

    // The last Graph request is the user lookup. The token must travel only in the Authorization
    // header, never in the query.
    const auto me = Graph.Requests().back();
    EXPECT_EQ(me.Path, "/v2.8/me");
    EXPECT_EQ(me.Header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(me.RawQuery.find("tok-1"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(*Manager->GetUserData()),
              (nlohmann::json{{"id", "42"}, {"first_name", "Eve"}, {"last_name", "Doe"},
                              {"img_url", Graph.BaseUrl() + "/42/picture?type=square&width=128&height=128"}}));

    // The stored token file may be read and written by its owner only (mode 0600).
    struct stat info {};
    ASSERT_EQ(::stat(FacebookSession::TokenFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SocialLoginTest, DeclinedPermissionOrCancel_FailsAndLeavesNoToken)
{
    // A reply that carries a token but also a denied scope still counts as a failed login.
    Broker->Answer = "#access_token=tok-1&expires_in=3600&denied_scopes=user_friends";
    Manager->LogIn();
    EXPECT_FALSE(Manager->IsLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(FacebookSession::TokenFile()));

    Broker->Answer.reset();
    Manager->LogIn();
    Broker->Answer = "?error=access_denied&error_description=Permissions+error";
    Manager->LogIn();
    // Three failures: the denied scope, the cancel and the error reply. None of them reaches
    // Graph, as the request count of 0 shows.
    EXPECT_EQ(Outcomes, (std::vector<std::string>(3, "Failed to login to FB")));
    EXPECT_EQ(Graph.RequestCount(), 0u);
}

TEST_F(SocialLoginTest, Friends_OnlyInstalledOnesWithTheirPicture_CorruptPageFails)
{
    nlohmann::json friends;
    std::vector<std::string> failures;
    Manager->OnFriendsFetchSuccess.connect([&](const nlohmann::json& f) { friends = f; });
    Manager->OnFriendsFetchFailure.connect([&](const std::string& reason) { failures.push_back(reason); });

    // Called before any login, so it fails with the "not logged in" reason, the first entry in
    // failures.
    Manager->StartFetchingFriends();   // not logged in
    Manager->LogIn();
    Manager->StartFetchingFriends();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0]["id"], "1");
    EXPECT_EQ(friends[1]["id"], "4");
    EXPECT_EQ(friends[1]["img_url"], Graph.BaseUrl() + "/4/picture?type=square&width=128&height=128");
    const auto request = Graph.Requests().back();
    EXPECT_EQ(request.QueryValue("fields"), "first_name,middle_name,last_name,id,installed");
    EXPECT_EQ(request.QueryValue("limit"), "1000");

    // A "data" member that is not an array fails as corrupt. A 400 reply passes the server's
    // message into the reason.
    Graph.On("GET", "/v2.8/me/friends").Reply({200, R"({"data":"nope"})", "application/json"});
    Manager->StartFetchingFriends();
    Graph.On("GET", "/v2.8/me/friends").Reply({400, R"({"error":{"message":"Bad token","code":190}})", "application/json"});
    Manager->StartFetchingFriends();
    EXPECT_EQ(failures, (std::vector<std::string>{"Login in progress or user not logged in", "Got corrupt FB friends data",
                                                  "Cannot download friends [Msg:Bad token]"}));
}

TEST_F(SocialLoginTest, Init_RestoresAStoredLoginSilently_UntilItExpires)
{
    Manager->LogIn();
    Graph.ClearRequests();

    // A fresh manager's Init restores the stored login without opening the login page, fires
    // OnInitComplete once and makes a single request, for the user's data.
    auto restarted = MakeManager();
    int completed = 0;
    restarted->OnInitComplete.connect([&] { ++completed; });
    restarted->Init();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(restarted->IsLoggedIn());
    EXPECT_TRUE(restarted->GetUserData().has_value());
    EXPECT_EQ(Broker->Starts.size(), 1u);   // no login page
    EXPECT_EQ(Graph.RequestCount(), 1u);    // the user's data

    // 3601 s is one second past the token's 3600 s lifetime, so Init no longer restores the login.
    Clock->Advance(3601s);
    auto later = MakeManager();
    later->Init();
    EXPECT_FALSE(later->IsLoggedIn());
}

TEST_F(SocialLoginTest, LogOut_ForgetsTheStoredToken)
{
    Manager->LogIn();
    Manager->LogOut();
    EXPECT_FALSE(Manager->IsLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(FacebookSession::TokenFile()));
    EXPECT_FALSE(Manager->GetUserData().has_value());
}

TEST_F(SocialLoginTest, NamesAndTheToken_AreNeverWrittenToTheLog)
{
    using Veltrix::WinUtils::Log::FileLogger;
    using Veltrix::WinUtils::Log::Logger;
    const auto savedLevel = Logger::Level();
    const std::string savedPath = FileLogger::LogPath();
    // The file log is pointed at the test's folder at VERBOSE level. Level and path are put back
    // right after reading, before any expectation runs.
    FileLogger::SetLogPath((Runtime::StorageRoots::LocalFolder() / FileLogger::FileName).string());
    Logger::SetLevel(Logger::LogLevel::VERBOSE);
    FileLogger::Clear();

    Manager->LogIn();
    Manager->StartFetchingFriends();
    Manager->GetUserData();
    const std::string log = FileLogger::ReadLog();
    Logger::SetLevel(savedLevel);
    FileLogger::Stop();
    FileLogger::SetLogPath(savedPath);

    // Finding this line proves the log was written at all, so the absence checks below are not
    // passing on an empty log.
    EXPECT_NE(log.find("LoginCompleted"), std::string::npos);
    for (const char* secret : {"Eve", "Doe", "Ann", "Bob", "tok-1"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

// An error reply whose members have other types than expected is a failed login like any
// other: no exception escapes, and the login is not left "in progress" for the run.
TEST_F(SocialLoginTest, ErrorReplyWithMembersOfTheWrongType_IsAFailedLogin)
{
    // The first error reply answers the login and the second answers Init. Its code 1e300 is a
    // number far outside any integer range.
    Graph.On("GET", "/v2.8/me")
        .ReplyOnce({400, R"({"error":{"message":5,"code":"190","error_user_title":[1],"error_user_msg":{}}})", "application/json"})
        .ReplyOnce({400, R"({"error":{"code":1e300}})", "application/json"});

    EXPECT_NO_THROW(Manager->LogIn());
    EXPECT_EQ(Outcomes, (std::vector<std::string>{"Failed to login to FB"}));
    EXPECT_NO_THROW(Manager->Init());

    std::vector<std::string> friendFailures;
    Manager->OnFriendsFetchFailure.connect([&](const std::string& reason) { friendFailures.push_back(reason); });
    size_t friendPages = 0;
    Manager->OnFriendsFetchSuccess.connect([&](const nlohmann::json&) { ++friendPages; });
    // After both failed replies the friends fetch delivers one page and reports no failure, so the
    // manager was not left stuck in progress.
    Manager->StartFetchingFriends();
    EXPECT_TRUE(friendFailures.empty()) << friendFailures.front();
    EXPECT_EQ(friendPages, 1u);
}
