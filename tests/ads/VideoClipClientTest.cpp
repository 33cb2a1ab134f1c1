// Our rewarded-clip client against the fake back end: loading and caching the clip, the
// events of a play, and the play that cannot start.

#include "AdsTestSupport.h"

#include "ads/VideoClips/VideoClipClient.h"
#include "platform/Core/ServiceSettings.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"

#include <cstdlib>
#include <string>
#include <vector>

using RuntimeTests::PumpUntil;
using TestSupport::FakeBackEnd;
using Veltrix::Ads::VideoClips::VideoClipClient;

namespace {

class VideoClipClientTest : public AdsTests::AdsTest {
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        setenv("MIMBLET_VIDEO_CLIP_URL", Server.BaseUrl().c_str(), 1);
        Veltrix::Core::ServiceSettings::Reload();
    }
    void TearDown() override
    {
        unsetenv("MIMBLET_VIDEO_CLIP_URL");
        Veltrix::Core::ServiceSettings::Reload();
        AdsTest::TearDown();
    }

    void ServeClip(const std::string& id)
    {
        Server.On("GET", "/v1/clip").WithQuery("app", "app-7")
            .Reply({200, R"({"id": ")" + id + R"(", "video": ")" + Server.Url("/media/c.mp4") + R"(", "length": 2})", "application/json"});
        Server.On("GET", "/media/c.mp4").Reply({200, ClipBytes, "video/mp4"});
    }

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

    FakeBackEnd Server;
    const std::string ClipBytes = std::string("\0\0\0\x18" "ftypmp42", 12);
    std::vector<std::string> Events;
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
    size_t downloads = 0;
    for (const auto& request : Server.Requests())
        downloads += request.Path == "/media/c.mp4";
    EXPECT_EQ(downloads, 1u);

    std::filesystem::path played;
    VideoClipClient::Ended ended;
    const auto player = Watch(VideoClipClient::Create("app-7", [&](const std::filesystem::path& file, VideoClipClient::Ended done) {
        played = file;
        ended = std::move(done);
    }));
    ASSERT_TRUE(PumpUntil([&] { return player->IsAdPlayable(); }));
    player->PlayAd({.Incentivized = true, .UserId = "uid-1"});
    EXPECT_EQ(played, LocalFile("Clips/clip-1.mp4"));
    ASSERT_TRUE(ended);
    ended(2, 2, true);
    ended(2, 2, true);   // a player that reports twice is heard once
    EXPECT_EQ(Events, (std::vector<std::string>{"playable", "not playable", "start clip-1", "view completed", "end clip-1"}));
    ASSERT_TRUE(PumpUntil([&] { return player->IsAdPlayable(); }));   // the next clip is asked for

    // A late report of the first play does not end the next one.
    auto firstEnded = std::move(ended);
    player->PlayAd({});
    Events.clear();
    firstEnded(2, 2, true);
    EXPECT_TRUE(Events.empty());
    ASSERT_TRUE(ended);
    ended(1, 2, false);
    EXPECT_EQ(Events, (std::vector<std::string>{"view not completed", "end clip-1"}));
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

    unsetenv("MIMBLET_VIDEO_CLIP_URL");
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
    EXPECT_FALSE(std::filesystem::exists(LocalFile("Clips/clip-2.part")));
}
