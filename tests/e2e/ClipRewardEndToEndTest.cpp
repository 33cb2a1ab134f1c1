// Rewarded clips in the real program: the fake back end's grid holds the clip pack and
// its clip server serves a short clip our encoder made. Food runs out and the food offer
// shows the clip's button; a clip that fails to play returns to the game with nothing
// credited, one watched to the end credits the grid's amount, and a restart keeps it.

#include "tests/e2e/AppFixture.h"
#include "tests/support/GeneratedClip.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFile>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using namespace E2E;

constexpr int ClipReward = 5;
constexpr char ClipId[] = "reward-clip";

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The app counts itself offline without a default route and then offers no clip.
bool HasDefaultRoute()
{
    std::ifstream routes("/proc/net/route");
    std::string interface, destination;
    routes.ignore(1 << 12, '\n');
    while (routes >> interface >> destination) {
        if (destination == "00000000")
            return true;
        routes.ignore(1 << 12, '\n');
    }
    return false;
}

bool Near(const QColor& c, const QColor& wanted, int tolerance)
{
    return std::abs(c.red() - wanted.red()) <= tolerance && std::abs(c.green() - wanted.green()) <= tolerance
           && std::abs(c.blue() - wanted.blue()) <= tolerance;
}

// The box of the rows and columns mostly of about this colour (a filled panel, not the
// odd pixel of that colour elsewhere); empty when there is none.
QRect ColourBox(const QImage& image, const QColor& wanted)
{
    const auto full = [&](int count, int of) { return count * 3 > of; };
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += Near(image.pixelColor(x, y), wanted, 6);
        if (full(count, image.width())) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    if (top < 0)
        return {};
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x) {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            count += Near(image.pixelColor(x, y), wanted, 6);
        if (full(count, bottom - top + 1)) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    return left < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The share of pixels (sampled) in the clip's blue.
double ClipShare(const QImage& image)
{
    int blue = 0, total = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++total) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > 170 && c.red() < 90;
        }
    return total ? double(blue) / total : 0;
}

// The app with the clip server of the fake back end: the grid starts a new player with
// `startFood` foods and holds the clip pack.
class ClipEndToEndTest : public AppEndToEndTest {
protected:
    static void ServeClips(int startFood)
    {
        LeaksChecked = false;
        const std::string grid = R"({"storeInventory": {"balanceAndStock": {"gcBalance": )" + std::to_string(startFood) + R"(}},
            "iapuPacks": [{"id": "VungleClips", "items": [{"name": "food", "amount": )"
                                 + std::to_string(ClipReward) + R"(}]}],
            "adRewardsProviders": ["VungleClips"]})";
        Server->On("POST", TestSupport::GridPath).Reply(TestSupport::FakeReply(200, grid, "application/json"));
        const auto clip = TestSupport::MakeGeneratedClip((Root->path() + "/made").toStdString(), "reward.mp4", 320, 480, 15, 100);
        Server->On("GET", "/v1/clip").Reply(TestSupport::FakeReply(
            200, std::string(R"({"id": ")") + ClipId + R"(", "video": ")" + Server->Url("/media/reward.mp4") + R"(", "length": 1.5})",
            "application/json"));
        Server->On("GET", "/media/reward.mp4").Reply(TestSupport::FakeReply(200, ReadFile(clip), "video/mp4"));
        ClipServer.emplace("MIMBLET_VIDEO_CLIP_URL", Server->BaseUrl());
    }
    static void TearDownTestSuite()
    {
        ClipServer.reset();
        AppEndToEndTest::TearDownTestSuite();
    }
    static inline std::optional<TestSupport::ScopedEnvironment> ClipServer;

    static std::string CachedClip() { return (Root->path() + "/data/LocalState/Clips/").toStdString() + ClipId + ".mp4"; }

    // Starts the app and waits for its food balance and the clip.
    void StartWithClip(int food)
    {
        ASSERT_NE(StartAndWaitForCharacter(0), 0u);
        ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == food; }, 10s)) << Log();
        ASSERT_TRUE(WaitFor([&] { return Log().find("Clip reward-clip is ready") != std::string::npos; }, 15s)) << Log();
    }
    // Presses the empty food bowl until the food offer shows (the buttons are away while
    // the character eats); the box of its clip offer.
    QRect OpenFoodOffer()
    {
        const QColor cream(0xff, 0xf8, 0xec);
        QRect offer;
        const auto shown = [&] { return (offer = ColourBox(TheDisplay->Grab(Area), cream)).width() > Area.width() / 2; };
        for (int attempt = 0; attempt < 10 && !shown(); ++attempt) {
            Click(Area.topLeft() + ButtonPoint(Area.size(), 289 - attempt % 2, 449));
            WaitFor(shown, 1500ms);
        }
        return offer;
    }
    // The clip button sits at the left end of the offer.
    void PressWatch(const QRect& offer)
    {
        Click(Area.topLeft() + QPoint(offer.left() + offer.width() * 65 / 420, offer.center().y()));
    }
    // The character is drawn and the scene fills the window's height again.
    bool InTheGame() const
    {
        const QImage picture = TheDisplay->Grab(Area);
        int black = 0;
        for (int x = 0; x < picture.width(); x += 4)
            black += picture.pixelColor(x, 4).lightness() < 10;
        return FurPixels(picture) > 2000 && ClipShare(picture) < 0.05 && black * 4 < picture.width() / 10;
    }
};

class ClipRewardEndToEndTest : public ClipEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        AppEndToEndTest::SetUpTestSuite();
        ServeClips(1);
    }
};

TEST_F(ClipRewardEndToEndTest, FoodRunsOut_TheOfferedClipPlaysAndCreditsTheGridAmount_ARestartKeepsIt)
{
    if (!HasDefaultRoute())
        GTEST_SKIP() << "no default route: the app counts itself offline and offers no clip";
    StartWithClip(1);

    // The last food is eaten; the empty bowl opens the food offer with the clip.
    Feed();
    ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == 0; }, 5s)) << Log();
    const QRect offer = OpenFoodOffer();
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_clip_offer");
    ASSERT_GT(offer.width(), Area.width() / 2) << "no clip offer";

    // The clip plays over the whole window; watched to the end it credits the grid's
    // amount and the game comes back.
    PressWatch(offer);
    double shown = 0;
    // Generous limits: the sanitized suite runs the app several times slower, beside other tests.
    EXPECT_TRUE(WaitFor([&] { return (shown = ClipShare(TheDisplay->Grab(Area))) > 0.3; }, 30s)) << "the clip is not shown: " << shown;
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_clip_playing");
    ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == ClipReward; }, 30s)) << Log();
    // Back in the game the food offer opens again with the reward pop-up over it: the back
    // key closes the pop-up, then the offer, and the game stays.
    ASSERT_TRUE(WaitFor([&] { return Log().find("The reward pop-up shows 5 food") != std::string::npos; }, 10s)) << Log();
    EXPECT_TRUE(WaitFor([&] { return DialogShare(TheDisplay->Grab(Area)) > 0.3; }, 5s)) << "the pop-up does not show";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_clip_reward_popup");
    for (int presses = 0; presses < 2 && !WaitFor([&] { return InTheGame(); }, 2s); ++presses)
        RunTool("xdotool", {"windowfocus", "--sync", QString::number(FindWindow()), "key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return InTheGame(); }, 10s)) << "the game did not come back";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_clip_back_in_game");
    // The game page that came back follows the window: wider, the scene fills its height in
    // the middle.
    RunTool("xdotool", {"windowsize", "--sync", QString::number(FindWindow()), "1280", "800"});
    const QRect wide = Geometry(FindWindow());
    EXPECT_TRUE(WaitFor([&] {
        const QImage picture = TheDisplay->Grab(wide);
        return FurPixels(picture) > 1500 && picture.pixelColor(20, wide.height() / 2).lightness() < 10
               && picture.pixelColor(wide.width() / 2, 4).lightness() > 10;
    }, 5s)) << "the scene does not follow the window";
    SaveScreenshot(TheDisplay->Grab(wide), "e2e_clip_back_wide");
    CloseCleanly();

    // Started again, the app keeps the reward.
    QFile::remove(Root->path() + "/data/LocalState/VxNativeLog.txt");
    StartAndWaitForCharacter(0);
    EXPECT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == ClipReward; }, 10s)) << Log();
}

class ClipFailureEndToEndTest : public ClipEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        AppEndToEndTest::SetUpTestSuite();
        ServeClips(0);
    }
};

TEST_F(ClipFailureEndToEndTest, ClipThatFailsToPlay_ReturnsToTheGameWithNothingCredited)
{
    if (!HasDefaultRoute())
        GTEST_SKIP() << "no default route: the app counts itself offline and offers no clip";
    StartWithClip(0);
    const QRect offer = OpenFoodOffer();
    ASSERT_GT(offer.width(), Area.width() / 2) << "no clip offer";

    // The cached clip is spoilt after it was checked: the play fails.
    std::ofstream(CachedClip(), std::ios::binary | std::ios::trunc) << "no longer a video";
    const std::size_t logFrom = Log().size();
    PressWatch(offer);
    ASSERT_TRUE(WaitFor([&] { return LogSince(logFrom).find("The clip cannot be played") != std::string::npos; }, 10s))
        << LogSince(logFrom);
    EXPECT_TRUE(WaitFor([&] { return InTheGame(); }, 10s)) << "the game did not come back";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_clip_failed_back_in_game");
    // The client loads the clip afresh, and nothing was credited meanwhile.
    EXPECT_TRUE(WaitFor([&] { return Count(LogSince(logFrom), "Clip reward-clip is ready") == 1; }, 10s)) << LogSince(logFrom);
    EXPECT_EQ(LastFoodBalance(Log()), 0);
    CloseCleanly();
}

} // namespace
