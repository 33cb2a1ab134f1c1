// Our rewarded-clip client against the fake back end: loading, checking and caching the
// clip, loading again after a failure, the events of a play, and the play that cannot
// start or never starts.

#include "AdsTestSupport.h"

#include "ads/VideoClips/VideoClipClient.h"
#include "platform/Core/ServiceSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "platform/WinUtils/Web/CurlSockets.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/GeneratedClip.h"

#include "runtime/threading/UiThread.h"
#include "tests/support/ScopedEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using RuntimeTests::PumpUntil;
using TestSupport::FakeBackEnd;
using Veltrix::Ads::VideoClips::VideoClipClient;

namespace {

class VideoClipClientTest : public AdsTests::AdsTest {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir made;
        ClipBytes = AdsTests::ReadText(TestSupport::MakeGeneratedClip(made.path().toStdString(), "served.mp4"));
    }

    void SetUp() override
    {
        AdsTest::SetUp();
        Environment.Set("MIMBLET_VIDEO_CLIP_URL", Server.BaseUrl());
        Veltrix::Core::ServiceSettings::Reload();
    }
    void TearDown() override
    {
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        AdsTest::TearDown();
    }

    void ServeClip(const std::string& id)
    {
        Server.On("GET", "/v1/clip").WithQuery("app", "app-7")
            .Reply({200, R"({"id": ")" + id + R"(", "video": ")" + Server.Url("/media/c.mp4") + R"(", "length": 2})", "application/json"});
        Server.On("GET", "/media/c.mp4").Reply({200, ClipBytes, "video/mp4"});
    }

    // The names in `folder`, sorted.
    static std::vector<std::string> NamesIn(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The names in the clip folder: a failed store leaves no file of its own.
    std::vector<std::string> ClipFolder() const { return NamesIn(LocalFile("Clips")); }

    // Records the client's events in order.
    std::shared_ptr<VideoClipClient> Watch(std::shared_ptr<VideoClipClient> client)
    {
        client->AdPlayableChanged.connect([this](bool playable) { Events.push_back(playable ? "playable" : "not playable"); });
        client->OnAdStart.connect([this](const std::string& id) { Events.push_back("start " + id); });
        client->OnVideoView.connect([this](const auto& view) {
            Events.push_back(std::string("view ") + (view.Completed ? "completed" : "not completed"));
        });
        client->OnAdEnd.connect([this](const std::string& id, bool) { Events.push_back("end " + id); });
        return client;
    }

    // A player that keeps its reports for the test to make.
    VideoClipClient::Player KeepingPlayer()
    {
        return [this](const std::filesystem::path& file, VideoClipClient::Started started, VideoClipClient::Ended ended) {
            Played = file;
            Start = std::move(started);
            End = std::move(ended);
        };
    }
    size_t RequestsFor(const std::string& path) const
    {
        size_t count = 0;
        for (const auto& request : Server.Requests())
            count += request.Path == path;
        return count;
    }

    static inline std::string ClipBytes;
    FakeBackEnd Server;
    std::vector<std::string> Events;
    std::filesystem::path Played;
    VideoClipClient::Started Start;
    VideoClipClient::Ended End;
    TestSupport::ScopedEnvironment Environment;
};

} // namespace

TEST_F(VideoClipClientTest, LoadsCachesAndPlaysTheClip)
{
    ServeClip("clip-1");
    const auto first = VideoClipClient::Create("app-7", nullptr);
    ASSERT_TRUE(PumpUntil([&] { return first->IsAdPlayable(); }));
    EXPECT_EQ(AdsTests::ReadText(LocalFile("Clips/clip-1.mp4")), ClipBytes);

    // A second client gets the same clip from the cache.
    auto loaded = VideoClipClient::Create("app-7", nullptr);
    ASSERT_TRUE(PumpUntil([&] { return loaded->IsAdPlayable(); }));
    EXPECT_EQ(RequestsFor("/media/c.mp4"), 1u);

    const auto player = Watch(VideoClipClient::Create("app-7", KeepingPlayer()));
    ASSERT_TRUE(PumpUntil([&] { return player->IsAdPlayable(); }));
    player->PlayAd({.Incentivized = true, .UserId = "uid-1"});
    EXPECT_EQ(Played, LocalFile("Clips/clip-1.mp4"));
    ASSERT_TRUE(Start && End);
    EXPECT_EQ(Events, (std::vector<std::string>{"playable", "not playable"})) << "no start before the player's";
    Start();
    Start();   // a player that reports twice is heard once
    End(2, 2, true);
    End(2, 2, true);
    EXPECT_EQ(Events, (std::vector<std::string>{"playable", "not playable", "start clip-1", "view completed", "end clip-1"}));
    ASSERT_TRUE(PumpUntil([&] { return player->IsAdPlayable(); }));   // the next clip is asked for

    // Late reports of the first play do not start or end the next one.
    auto firstStart = std::move(Start);
    auto firstEnd = std::move(End);
    player->PlayAd({});
    Events.clear();
    firstStart();
    firstEnd(2, 2, true);
    EXPECT_TRUE(Events.empty());
    ASSERT_TRUE(End);
    End(1, 2, false);
    EXPECT_EQ(Events, (std::vector<std::string>{"view not completed", "end clip-1"}));
}

TEST_F(VideoClipClientTest, PlayThatNeverStartsEndsUnwatchedAfterTheTimeout)
{
    ServeClip("clip-1");
    const auto client = Watch(VideoClipClient::Create("app-7", KeepingPlayer()));
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));
    client->PlayAd({});
    Events.clear();

    Clock->Advance(VideoClipClient::StartTimeout - std::chrono::seconds(1));
    Runtime::RunPendingUiActions();
    EXPECT_TRUE(Events.empty());
    Clock->Advance(std::chrono::seconds(1));
    ASSERT_TRUE(PumpUntil([&] { return Events.size() >= 2; }));
    EXPECT_EQ(std::vector<std::string>(Events.begin(), Events.begin() + 2),
              (std::vector<std::string>{"view not completed", "end clip-1"}));

    // The player waking up late changes nothing (the next clip may be offered meanwhile).
    Start();
    End(2, 2, true);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "start clip-1"), 0);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "view completed"), 0);
}

TEST_F(VideoClipClientTest, PlayThatStartedIsNotCutShortByTheTimeout)
{
    ServeClip("clip-1");
    const auto client = Watch(VideoClipClient::Create("app-7", KeepingPlayer()));
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));
    client->PlayAd({});
    Start();
    Clock->Advance(VideoClipClient::StartTimeout * 2);
    Runtime::RunPendingUiActions();
    End(30, 30, true);
    EXPECT_EQ(Events, (std::vector<std::string>{"playable", "not playable", "start clip-1", "view completed", "end clip-1"}));
}

// The waits grow only while loads fail in a row: once a clip was loaded, the next failure
// waits the first delay again.
TEST_F(VideoClipClientTest, FailedLoadIsTriedAgainAfterADelayThatDoublesUntilALoadSucceeds)
{
    ServeClip("clip-1");
    Server.On("GET", "/v1/clip").ReplyOnce({500, "busy"}).ReplyOnce({500, "busy"});
    int failures = 0;
    const auto client = VideoClipClient::Create("app-7", KeepingPlayer());
    client->Diagnostic.connect([&](const auto& report) { failures += report.Error.has_value(); });
    ASSERT_TRUE(PumpUntil([&] { return failures == 1; }));
    EXPECT_EQ(RequestsFor("/v1/clip"), 1u);

    Clock->Advance(VideoClipClient::RetryDelay);
    ASSERT_TRUE(PumpUntil([&] { return failures == 2; }));
    EXPECT_EQ(RequestsFor("/v1/clip"), 2u);

    // The second wait is twice as long.
    Clock->Advance(VideoClipClient::RetryDelay);
    Runtime::RunPendingUiActions();
    EXPECT_EQ(RequestsFor("/v1/clip"), 2u);
    Clock->Advance(VideoClipClient::RetryDelay);
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));
    EXPECT_EQ(RequestsFor("/v1/clip"), 3u);

    // The clip is watched, and loading the next one fails: it is tried again after the
    // first delay, not a doubled one
    Server.On("GET", "/v1/clip").ReplyOnce({500, "busy"});
    client->PlayAd({});
    ASSERT_TRUE(End);
    End(2, 2, true);
    ASSERT_TRUE(PumpUntil([&] { return failures == 3; }));
    Clock->Advance(VideoClipClient::RetryDelay);
    ASSERT_TRUE(RuntimeTests::SettlePoolWork());
    EXPECT_EQ(RequestsFor("/v1/clip"), 5u);
    EXPECT_TRUE(client->IsAdPlayable());
}

// A served clip that cannot be offered is one warning that names it and says what is
// wrong, in words; FFmpeg's own words on a file that is no video stay below that level.
TEST_F(VideoClipClientTest, ServedClipThatIsNoVideo_IsNeverOfferedAndWarnedOfOnce)
{
    struct Case {
        const char* name;
        TestSupport::FakeReply reply;
        std::string error;    // the diagnostic report's
        std::string detail;   // what the warning says of the clip, "{clip}" for its address
    };
    const std::string notAVideo = std::string("\0\0\0\x18" "ftypmp42", 12) + "<html>sorry</html>";
    const std::vector<Case> cases{
        {"not a video", {200, notAVideo, "video/mp4"}, "The clip is not a video",
         "The clip clip-3 from {clip} is not a video: it does not open as an MP4 or WebM video ("},
        {"missing", {404, "gone"}, "The clip download failed",
         "The download of clip clip-3 from {clip} failed: the server answered with error status 404"},
        {"empty", {200, "", "video/mp4"}, "The clip download failed", "The clip clip-3 from {clip} is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a clip server whose clip answers so, and the log at info level
        const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
        ServeClip("clip-3");
        Server.On("GET", "/media/c.mp4").Reply(c.reply);

        // When the client loads it
        std::optional<std::string> error;
        const auto client = VideoClipClient::Create("app-7", nullptr);
        client->Diagnostic.connect([&](const auto& report) { error = report.Error; });
        ASSERT_TRUE(PumpUntil([&] { return error.has_value(); }));

        // Then it is not offered, nothing is kept, and one warning names the clip and its address
        EXPECT_EQ(*error, c.error);
        EXPECT_FALSE(client->IsAdPlayable());
        EXPECT_EQ(ClipFolder(), std::vector<std::string>{});
        const auto warnings = log.LinesStartingWith("WARN ");
        ASSERT_EQ(warnings.size(), 1u) << log.Text();
        std::string detail = c.detail;
        detail.replace(detail.find("{clip}"), 6, Server.Url("/media/c.mp4"));
        EXPECT_NE(warnings[0].find("#VideoClipClient -- " + detail), std::string::npos) << warnings[0];
    }
}

// What the clip server says is one line that says what is wrong: a server with no clip to
// offer (its error reply) is information; a reply that cannot be used, and an address of a
// scheme that is not fetched (refused before any request), are one warning with the reason
// in words, never an error nor the HTTP client's own text.
TEST_F(VideoClipClientTest, ClipRequestThatGivesNoClip_OneLineSaysWhy)
{
    const std::string request = "The clip request to {server}/v1/clip?app=app-7";
    struct Case {
        const char* name;
        std::string reply;         // the clip server's reply (JSON)
        std::string base;          // the clip server's address; the fake server's when empty
        const char* level;         // the one line's level
        std::string line;          // the one line's message, "{server}" for the server's address
    };
    const std::vector<Case> cases{
        {"no clip to offer", R"({"error": {"code": "none", "description": "no fill"}})", "", "INFO ", "The clip server offers no clip"},
        {"not JSON", "<html>busy</html>", "", "WARN ", request + " got a reply that cannot be used: it is not JSON"},
        {"not an object", "[1]", "", "WARN ", request + " got a reply that cannot be used: it is not a JSON object"},
        {"no id", R"({"video": "https://h/c.mp4", "length": 2})", "", "WARN ",
         request + " got a reply that cannot be used: it names no clip (no \"id\" text)"},
        {"a video that is no web address", R"({"id": "c", "video": "file:///etc/passwd", "length": 2})", "", "WARN ",
         request + " got a reply that cannot be used: its \"video\" is no http(s) address"},
        {"no length", R"({"id": "c", "video": "https://h/c.mp4"})", "", "WARN ",
         request + " got a reply that cannot be used: its \"length\" is no number"},
        {"too long", R"({"id": "c", "video": "https://h/c.mp4", "length": 3600})", "", "WARN ",
         request + " got a reply that cannot be used: its \"length\" is not above 0 and at most 600 seconds"},
        {"an address of another scheme", "", "ftp://127.0.0.1:1", "WARN ",
         "The clip server's address (VideoClipUrl) is no http or https address (ftp://127.0.0.1:1): no clip is offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given a clip server that answers so, and the log at info level
        Server.ClearRoutes();
        Server.On("GET", "/v1/clip").Reply({200, c.reply, "application/json"});
        Environment.Set("MIMBLET_VIDEO_CLIP_URL", c.base.empty() ? Server.BaseUrl() : c.base);
        Veltrix::Core::ServiceSettings::Reload();
        const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);

        // When the client loads a clip
        std::string line = c.line;
        if (const auto at = line.find("{server}"); at != std::string::npos)
            line.replace(at, 8, Server.BaseUrl());
        const auto said = [&] {
            return std::ranges::count_if(log.LinesStartingWith(c.level),
                                         [&](const std::string& l) { return l.find("#VideoClipClient -- " + line) != std::string::npos; });
        };
        const auto client = VideoClipClient::Create("app-7", nullptr);
        ASSERT_TRUE(PumpUntil([&] { return said() > 0; })) << log.Text();
        ASSERT_TRUE(RuntimeTests::SettlePoolWork());

        // Then no clip is offered, and one line of the client's says why, with no stack and
        // no text of the HTTP client's
        EXPECT_FALSE(client->IsAdPlayable());
        EXPECT_EQ(said(), 1) << log.Text();
        const bool warned = std::string_view(c.level) == "WARN ";
        EXPECT_EQ(log.LinesStartingWith("WARN ").size(), warned ? 1u : 0u) << log.Text();
        EXPECT_TRUE(log.LinesStartingWith("ERROR ").empty()) << log.Text();
        EXPECT_TRUE(log.LinesStartingWith("   ").empty()) << log.Text();
        EXPECT_EQ(log.Text().find("curl"), std::string::npos) << log.Text();
    }
}

// A server that keeps failing is said once; the retries that follow are quiet at info
// level, and the clip that finally loads is said to be ready.
TEST_F(VideoClipClientTest, FailedLoadsInARow_AreWarnedOfOnce)
{
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
    ServeClip("clip-1");
    Server.On("GET", "/media/c.mp4").ReplyOnce({404}).ReplyOnce({404});
    int failures = 0;
    const auto client = VideoClipClient::Create("app-7", nullptr);
    client->Diagnostic.connect([&](const auto& report) { failures += report.Error.has_value(); });
    ASSERT_TRUE(PumpUntil([&] { return failures == 1; }));
    Clock->Advance(VideoClipClient::RetryDelay);
    ASSERT_TRUE(PumpUntil([&] { return failures == 2; }));
    Clock->Advance(VideoClipClient::RetryDelay * 2);
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));

    EXPECT_EQ(log.LinesStartingWith("WARN ").size(), 1u) << log.Text();
    EXPECT_GE(TestSupport::LineWith(log.LinesStartingWith("INFO "), "Clip clip-1 is ready"), 0) << log.Text();
}

// The app's quit ends a clip's download under way: no failure of the server's, so no
// warning, no error report and no retry.
TEST_F(VideoClipClientTest, DownloadEndedByTheAppsQuit_IsNoFailureAndNotTriedAgain)
{
    // Given a clip server that holds the clip's download, and the log at info level
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);
    ServeClip("clip-1");
    Server.On("GET", "/media/c.mp4").Reply(TestSupport::FakeReply(200, ClipBytes, "video/mp4").Delayed(std::chrono::seconds(20)));
    int reports = 0;
    const auto client = VideoClipClient::Create("app-7", nullptr);
    client->Diagnostic.connect([&](const auto& report) { reports += report.Error.has_value(); });
    ASSERT_TRUE(PumpUntil([&] { return RequestsFor("/media/c.mp4") == 1; }));

    // When the app's quit ends every transfer
    Veltrix::WinUtils::Web::CurlSockets::EndAll();
    const bool said = PumpUntil([&] { return log.Text().find("ended by the app's quit") != std::string::npos; });
    Veltrix::WinUtils::Web::CurlSockets::Reopen();
    ASSERT_TRUE(said) << log.Text();

    // Then it is said at info level only, and nothing is asked again later, though the
    // server would now hand the clip over at once: the retry times pass, and the loads they
    // would start run to their end before the requests are counted
    EXPECT_TRUE(log.LinesStartingWith("WARN ").empty()) << log.Text();
    EXPECT_EQ(reports, 0);
    ServeClip("clip-1");
    Clock->Advance(VideoClipClient::MaxRetryDelay);
    ASSERT_TRUE(RuntimeTests::SettlePoolWork());
    EXPECT_EQ(RequestsFor("/v1/clip"), 1u);
    EXPECT_FALSE(client->IsAdPlayable());
}

TEST_F(VideoClipClientTest, CachedFileThatIsNoVideoIsLoadedAgain)
{
    ServeClip("clip-4");
    AdsTests::WriteText(LocalFile("Clips/clip-4.mp4"), "left by an older version");
    const auto client = VideoClipClient::Create("app-7", nullptr);
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));
    EXPECT_EQ(AdsTests::ReadText(LocalFile("Clips/clip-4.mp4")), ClipBytes);
    EXPECT_EQ(RequestsFor("/media/c.mp4"), 1u);
}

TEST_F(VideoClipClientTest, PlayThatCannotStartStillReportsTheView)
{
    ServeClip("clip-1");
    auto client = Watch(VideoClipClient::Create("app-7", nullptr));
    client->PlayAd({});   // nothing loaded yet
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));
    client->PlayAd({});   // no player
    EXPECT_EQ(Events, (std::vector<std::string>{"view not completed", "playable", "view not completed"}));
}

TEST_F(VideoClipClientTest, RefusedClipsAreNeverPlayable)
{
    for (const char* id : {"../../escape", "a b", ""}) {
        Server.ClearRoutes();
        ServeClip(id);
        bool reported = false;
        auto client = VideoClipClient::Create("app-7", nullptr);
        client->Diagnostic.connect([&](const auto& report) { reported = report.Error.has_value(); });
        ASSERT_TRUE(PumpUntil([&] { return reported; })) << id;
        EXPECT_FALSE(client->IsAdPlayable()) << id;
    }
    // Where "Clips/../../escape.mp4" would have landed.
    EXPECT_FALSE(std::filesystem::exists(Runtime::StorageRoots::LocalFolder().parent_path() / "escape.mp4"));

    Environment.Unset("MIMBLET_VIDEO_CLIP_URL");
    Veltrix::Core::ServiceSettings::Reload();
    const auto before = Server.RequestCount();
    auto unconfigured = VideoClipClient::Create("app-7", nullptr);
    EXPECT_TRUE(unconfigured->RequestUrl().empty());
    EXPECT_EQ(Server.RequestCount(), before);
}

TEST_F(VideoClipClientTest, ClipThatCannotBeStoredLeavesNoPartialFile)
{
    ServeClip("clip-2");
    // A folder in the clip's place: the finished download cannot be moved there.
    std::filesystem::create_directories(LocalFile("Clips/clip-2.mp4/in-the-way"));
    bool reported = false;
    auto client = VideoClipClient::Create("app-7", nullptr);
    client->Diagnostic.connect([&](const auto& report) { reported = report.Error.has_value(); });
    ASSERT_TRUE(PumpUntil([&] { return reported; }));
    EXPECT_FALSE(client->IsAdPlayable());
    EXPECT_EQ(ClipFolder(), std::vector<std::string>{"clip-2.mp4"});
}

TEST_F(VideoClipClientTest, NewClipTakesThePlaceOfTheOneBefore)
{
    ServeClip("clip-1");
    const auto client = VideoClipClient::Create("app-7", KeepingPlayer());
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));
    client->PlayAd({});
    ServeClip("clip-2");
    End(2, 2, true);
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));
    EXPECT_TRUE(std::filesystem::exists(LocalFile("Clips/clip-2.mp4")));
    // Clips are not kept for good: the folder would grow with every clip served.
    EXPECT_FALSE(std::filesystem::exists(LocalFile("Clips/clip-1.mp4")));
}

// The clips folder holds what the app put there, and maybe more: only the files it names
// as clips go when a new clip is stored, and its downloads that a writer which died left.
TEST_F(VideoClipClientTest, NewClip_RemovesOnlyTheAppsOwnClipFiles)
{
    // Given an earlier clip and an abandoned download of one, beside files, a folder and a
    // link that the app did not make, some named much like its own
    const std::filesystem::path clips = LocalFile("Clips");
    AdsTests::WriteText(clips / "clip-1.mp4", "an earlier clip");
    AdsTests::WriteText(clips / ".clip-1.mp4.Ab12Cd", "a download whose writer died");
    const std::vector<std::string> others = {"notes.txt", "Holiday video.mp4", "clip-9.mp4.bak", ".clip-9.mp4", "clip-9.MP4"};
    for (const std::string& name : others)
        AdsTests::WriteText(clips / name, "the user's");
    AdsTests::WriteText(clips / "clip-7.mp4" / "inside.txt", "the user's");
    AdsTests::WriteText(m_folder.filePath("elsewhere.mp4").toStdString(), "the user's");
    std::filesystem::create_symlink(m_folder.filePath("elsewhere.mp4").toStdString(), clips / "clip-8.mp4");

    // When a new clip is stored
    ServeClip("clip-2");
    const auto client = VideoClipClient::Create("app-7", nullptr);
    ASSERT_TRUE(PumpUntil([&] { return client->IsAdPlayable(); }));

    // Then the earlier clip and the abandoned download went, and nothing else
    std::vector<std::string> kept = others;
    kept.insert(kept.end(), {"clip-2.mp4", "clip-7.mp4", "clip-8.mp4"});
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ClipFolder(), kept);
    EXPECT_EQ(AdsTests::ReadText(clips / "clip-8.mp4"), "the user's") << "a link and what it leads to stay";
    EXPECT_TRUE(std::filesystem::exists(clips / "clip-7.mp4" / "inside.txt"));
}

// A clips folder that is a link is no folder of the app's, wherever it leads: to a folder of
// the user's, or back into the local folder, where the recorder's working clip "Video.mp4"
// has a clip's name. No clip is stored or offered through it, the server is not asked, no
// file there is written or removed, and the log says why once.
TEST_F(VideoClipClientTest, ClipsFolderThatIsALink_KeepsNoClipAndLeavesEveryFileAsItWas)
{
    struct Case {
        const char* name;
        std::filesystem::path target;      // where "Clips" leads
        std::filesystem::path linkText;    // what the link holds
        std::vector<std::string> theirs;   // the files there, the served clip's name among them
    };
    const std::filesystem::path users = m_folder.filePath("users-videos").toStdString();
    const std::vector<Case> cases{
        {"out of the local folder", users, users, {"clip-2.mp4", "clip-1.mp4", "holiday.mp4", "notes.txt", ".clip-1.mp4.Ab12Cd"}},
        {"into the local folder", Runtime::StorageRoots::LocalFolder(), ".", {"Video.mp4", "clip-1.mp4"}},
    };
    // The names there, but the log's, which the log writer turns over meanwhile.
    const auto namesThere = [](const std::filesystem::path& folder) {
        auto names = NamesIn(folder);
        std::erase_if(names, [](const std::string& name) { return name.starts_with("VxNativeLog"); });
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given "Clips" such a link, its folder holding the files, and the log at info level
        for (const std::string& name : c.theirs)
            AdsTests::WriteText(c.target / name, "the user's " + name);
        std::filesystem::remove(LocalFile("Clips"));
        std::filesystem::create_directory_symlink(c.linkText, LocalFile("Clips"));
        const auto before = namesThere(c.target);
        Server.ClearRequests();
        const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO);

        // When the client loads a clip, and tries again after the delay
        ServeClip("clip-2");
        std::vector<std::string> errors;
        const auto client = VideoClipClient::Create("app-7", nullptr);
        client->Diagnostic.connect([&](const auto& report) {
            if (report.Error)
                errors.push_back(*report.Error);
        });
        ASSERT_TRUE(PumpUntil([&] { return errors.size() == 1; })) << log.Text();
        Clock->Advance(VideoClipClient::RetryDelay);
        ASSERT_TRUE(PumpUntil([&] { return errors.size() == 2; })) << log.Text();

        // Then no clip is offered, every file there is as it was, and nothing more is there
        EXPECT_EQ(errors, std::vector<std::string>(2, "The clips folder is a link"));
        EXPECT_FALSE(client->IsAdPlayable());
        for (const std::string& name : c.theirs)
            EXPECT_EQ(AdsTests::ReadText(c.target / name), "the user's " + name) << name;
        EXPECT_EQ(namesThere(c.target), before);
        EXPECT_EQ(RequestsFor("/v1/clip"), 0u);
        // and one info line says why, however often it is tried
        const auto lines = log.LinesStartingWith("INFO ");
        EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& l) { return l.find("is a link") != std::string::npos; }), 1)
            << log.Text();
        EXPECT_TRUE(log.LinesStartingWith("WARN ").empty()) << log.Text();
    }
}
