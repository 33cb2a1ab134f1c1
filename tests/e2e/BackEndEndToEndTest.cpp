// The app with a complete back end on the fake server: a grid with packs, a gallery
// address, a clip provider, news and a promotion page whose button has a picture, the clip
// server with a real MP4, the push relay and the analytics endpoint. A new player's first
// start and a returning player's start reach the game, draw the button's picture, send
// their events, end with 0 on Ctrl+Q and write no warning, under the software renderer and
// under Qt's default one. Server faults at a new player's first start each give their own
// warnings once and nothing else, and the next healthy start loses nothing of that start.

#include "tests/e2e/AppFixture.h"
#include "tests/support/ClosingServer.h"
#include "tests/support/GeneratedClip.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TextLines.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPainter>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace E2E;
using TestSupport::FakeReply;

constexpr int ServedNewAccount = 6;           // the served grid's starting balance
constexpr int ServedFirstInstall = 14;  // the served grid's first-install pack
constexpr int PackagedFirstStart = 16;  // what the package's grid gives a new player
constexpr char ServedClipId[] = "backend-clip";
constexpr char ChannelPath[] = "/relay/channel-1";
// Where the app hands the server its push channel's address.
constexpr char PushPutPath[] = "/rest/parlora/v1/push-notification/put/Windows/";
// Where the app keeps the food account's state at the server.
constexpr char SaveStatePath[] = "/rest/parlora/v1/vca/save-state-v2/Windows/vxwinmimblet/";

// The promotion button's picture: magenta round a green middle, colours nothing else on
// the main page has.
const QColor PictureOuter{230, 20, 200}, PictureInner{20, 210, 90};

std::string ButtonPicture()
{
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(PictureOuter);
    QPainter(&picture).fillRect(30, 30, 60, 60, PictureInner);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png.toStdString();
}

std::string FileText(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The pixels of a picture (sampled) that show `colour`.
int PixelsOf(const QImage& picture, QColor colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            count += Alike(picture.pixelColor(x, y), colour);
    return count;
}

// The WARN and ERROR lines of a program's output.
std::string WarningsAndErrors(const std::string& output)
{
    std::string found;
    for (const std::string& line : TestSupport::Lines(output))
        if (line.starts_with("WARN ") || line.starts_with("ERROR "))
            found += line + "\n";
    return found;
}

class BackEndEndToEndTest : public AppEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        AppEndToEndTest::SetUpTestSuite();
        Clip = FileText(TestSupport::MakeGeneratedClip((Root->path() + "/made").toStdString(), "served.mp4", 160, 240, 10, 100));
        Services.emplace();
        Services->Set("MIMBLET_VIDEO_CLIP_URL", Server->BaseUrl());
        Services->Set("MIMBLET_PUSH_RELAY_URL", Server->Url("/relay"));
    }
    static void TearDownTestSuite()
    {
        Services.reset();
        AppEndToEndTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        AppEndToEndTest::SetUp();
        ServeCompleteBackEnd();
    }

    // The grid, with `members` ("\"name\": value, ") added in front.
    static std::string Grid(const std::string& members = {})
    {
        const std::string now = std::to_string(QDateTime::currentMSecsSinceEpoch());
        const std::string firstInstall = std::to_string(ServedFirstInstall);
        return "{" + members + R"("videoGalleryRedirectUrl": ")" + Server->Url("/gallery") + R"(",
            "storeInventory": {"balanceAndStock": {"gcBalance": )" + std::to_string(ServedNewAccount) + R"(}},
            "iapuPacks": [
                {"id": "firstInstallPack", "items": [{"name": "food", "amount": )" + firstInstall + R"(, "amountText": ")" + firstInstall + R"("}]},
                {"id": "daily", "items": [{"name": "food", "amount": 5, "amountText": "5"}]},
                {"id": "VungleClips", "items": [{"name": "food", "amount": 5}]}],
            "adRewardsProviders": ["VungleClips"],
            "grid": {"fullScreenNewsHtmlUrl": ")" + Server->Url("/promo/page.html") + R"(",
                     "buttons": [")" + Server->Url("/promo/button60.png") + R"("]},
            "news": {"fullScreenNewsHtmlUrl": ")" + Server->Url("/news/page.html") + R"(", "timestamp": )" + now + R"(,
                     "advertisedAppIdForClient": "", "closeUrl": ")" + Server->Url("/news/closed") + R"("}})";
    }
    static std::string Page(const std::string& title)
    {
        return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style=\"background:#fff8ec\"><h1>" + title
               + "</h1></body></html>";
    }
    // Every address the app uses, answered as a healthy back end answers.
    static void ServeCompleteBackEnd()
    {
        Server->ClearRoutes();
        Server->On("POST", TestSupport::GridPath).Reply(FakeReply(200, Grid(), "application/json"));
        Server->On("POST", TestSupport::EventsPath).Reply(FakeReply(200));
        Server->On("GET", "/promo/button120.png").Reply(FakeReply(200, ButtonPicture(), "image/png"));
        Server->On("GET", "/promo/page.html").Reply(FakeReply(200, Page("Promotion"), "text/html"));
        Server->On("GET", "/news/page.html").Reply(FakeReply(200, Page("News"), "text/html"));
        Server->On("GET", "/news/closed").Reply(FakeReply(200));
        Server->On("GET", "/v1/clip").Reply(FakeReply(
            200, std::string(R"({"id": ")") + ServedClipId + R"(", "video": ")" + Server->Url("/media/clip.mp4") + R"(", "length": 1.0})",
            "application/json"));
        Server->On("GET", "/media/clip.mp4").Reply(FakeReply(200, Clip, "video/mp4"));
        Server->On("POST", "/relay/channels").Reply(FakeReply(200, ChannelReply(), "application/json"));
        // The relay holds each poll open a while when it has nothing.
        Server->On("GET", std::string(ChannelPath) + "/next").Reply(FakeReply(204).Delayed(3s));
        Server->On("POST", std::string(ChannelPath) + "/close").Reply(FakeReply(200));
        Server->On("GET", PushPutPath).Reply(FakeReply(200));
        Server->On("POST", SaveStatePath).Reply(FakeReply(200));
    }
    // The relay's new channel, valid for a day.
    static std::string ChannelReply()
    {
        const std::string expires = std::to_string(QDateTime::currentMSecsSinceEpoch() + 24LL * 3600 * 1000);
        return R"({"uri": ")" + Server->Url(ChannelPath) + R"(", "expirationTime": )" + expires + "}";
    }

    static std::size_t RequestsTo(const std::string& path)
    {
        const auto requests = Server->Requests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.Path == path; }));
    }
    static QProcessEnvironment DefaultRenderer()
    {
        QProcessEnvironment env = Environment();
        env.remove("QT_QUICK_BACKEND");
        env.insert("QSG_RENDER_LOOP", "threaded");
        return env;
    }

    // Whether the top right of the page, where the promotion button sits, shows the served
    // picture in both its colours.
    bool ButtonPictureShown() const
    {
        const QPoint corner = ButtonPoint(Area.size(), 320, 0);
        const QPoint inner = ButtonPoint(Area.size(), 250, 60);
        const QImage picture = TheDisplay->Grab(QRect(Area.topLeft() + QPoint(inner.x(), corner.y()), Area.topLeft() + QPoint(corner.x(), inner.y())));
        return PixelsOf(picture, PictureOuter) > 20 && PixelsOf(picture, PictureInner) > 10;
    }
    // Closes the app with Ctrl+Q: it ends with 0. What it wrote.
    std::string QuitWithCtrlQ()
    {
        const auto took = QuitAndTime(*App, 60s);
        EXPECT_TRUE(took.has_value()) << "Ctrl+Q did not end the app\n" << Log();
        if (!took) {
            App->kill();
            App->waitForFinished(5000);
        }
        const std::string output = App->readAll().toStdString();
        ExpectCleanExit(*App, output);
        EXPECT_NE(Log().rfind("The app ends (0)"), std::string::npos) << Log();
        return output;
    }
    static void NewLog() { QFile::remove(Root->path() + "/data/LocalState/VxNativeLog.txt"); }
    // Waits until the start's rewards have shown, and closes the reward pop-up over the
    // page with the back key when one shows.
    static void SettleRewards()
    {
        EXPECT_TRUE(WaitFor(RewardsSettled, 30s)) << Log();
        if (!LogHas("The reward pop-up shows"))
            return;
        PressKey("Escape");
        EXPECT_TRUE(WaitFor([] { return LogHas("The reward pop-up was closed by"); }, 10s)) << Log();
    }

    // One start on the healthy back end: it reaches the game with the button's picture and
    // sends its events; nothing warned when Ctrl+Q ended it.
    void HealthyStart(const QProcessEnvironment& environment, const std::string& shot)
    {
        NewLog();
        Server->ClearRequests();
        StartAndWaitForCharacter(0, {}, environment);
        SettleRewards();
        EXPECT_TRUE(WaitFor([&] { return ButtonPictureShown(); }, 20s)) << "the promotion button shows no picture\n" << Log();
        SaveScreenshot(TheDisplay->Grab(Area), shot);
        EXPECT_TRUE(WaitFor([] { return RequestsTo(TestSupport::EventsPath) > 0; }, 30s)) << "no analytics events were sent";
        EXPECT_EQ(WarningsAndErrors(QuitWithCtrlQ()), "");
        EXPECT_EQ(Server->UnmatchedCount(), 0u) << "the app asked for an address the back end does not serve:\n" << RequestedPaths();
    }
    static std::string RequestedPaths()
    {
        std::string paths;
        for (const auto& request : Server->Requests())
            paths += request.Method + " " + request.Path + "\n";
        return paths;
    }
    // A new player's start, then a returning player's; `renderer` names their screenshots.
    void NewAndReturningPlayer(const QProcessEnvironment& environment, const std::string& renderer)
    {
        HealthyStart(environment, "e2e_backend_" + renderer + "_new_player");
        EXPECT_EQ(LastFoodBalance(Log()), ServedNewAccount + ServedFirstInstall) << Log();
        HealthyStart(environment, "e2e_backend_" + renderer + "_returning_player");
        EXPECT_EQ(LastFoodBalance(Log()), ServedNewAccount + ServedFirstInstall) << Log();
    }

    static inline std::string Clip;
    static inline std::optional<TestSupport::ScopedEnvironment> Services;
};

TEST_F(BackEndEndToEndTest, NewAndReturningPlayer_ReachTheGameWithThePromotionPicture_QuitCleanly)
{
    NewAndReturningPlayer(Environment(), "software");
}

// The local folder's "Clips" a link to a folder of the user's, outside the data folder: the
// start keeps no clip there, so offers none, and leaves every file of the user's as it was,
// one named as the served clip among them.
TEST_F(BackEndEndToEndTest, ClipsFolderLinkedToTheUsersFolder_KeepsTheUsersFiles)
{
    // Given the link, and the user's files in the folder it leads to
    const std::filesystem::path users = (Root->path() + "/users-clips").toStdString();
    const std::filesystem::path local = (Root->path() + "/data/LocalState").toStdString();
    std::filesystem::remove_all(users);
    std::filesystem::create_directories(users);
    std::filesystem::create_directories(local);
    const std::vector<std::string> theirs = {"holiday.mp4", "notes.txt", "backend-clip-old.mp4", std::string(ServedClipId) + ".mp4"};
    for (const std::string& name : theirs)
        std::ofstream(users / name) << "the user's " << name;
    std::filesystem::create_directory_symlink(users, local / "Clips");

    // When the app starts and would ready its clip
    Server->ClearRequests();
    StartAndWaitForCharacter(0);
    EXPECT_TRUE(WaitFor([] { return LogHas("is a link, to"); }, 30s)) << Log();
    SettleRewards();
    const std::string output = QuitWithCtrlQ();

    // Then the user's files are all there, byte for byte, no clip beside them, and the log
    // said why at info level, warning of nothing
    for (const std::string& name : theirs)
        EXPECT_TRUE(FileText(users / name) == "the user's " + name) << name << " was changed";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(users), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(theirs.size()));
    EXPECT_FALSE(LogHas(std::string("Clip ") + ServedClipId + " is ready")) << Log();
    EXPECT_EQ(RequestsTo("/v1/clip"), 0u);
    EXPECT_EQ(WarningsAndErrors(output), "");
}

// Qt's default renderer draws through the display's OpenGL driver: the app checks no leaks
// here (the driver keeps blocks no stack names).
class DefaultRendererBackEndEndToEndTest : public BackEndEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        BackEndEndToEndTest::SetUpTestSuite();
        LeaksChecked = false;
    }
};

TEST_F(DefaultRendererBackEndEndToEndTest, NewAndReturningPlayer_ReachTheGameWithThePromotionPicture_QuitCleanly)
{
    NewAndReturningPlayer(DefaultRenderer(), "default_renderer");
}

// A server's error page of 406 lines.
std::string ErrorPage()
{
    std::string page = "<!DOCTYPE html>\n<html>\n<head><title>500 Internal Server Error</title></head>\n<body>\n";
    for (int line = 1; line <= 400; ++line)
        page += "<p>Line " + std::to_string(line) + " of what went wrong</p>\n";
    return page + "</body>\n</html>\n";
}

// A fault of the back end at a new player's first start.
struct Fault {
    const char* name;
    // Turns the complete back end (or the start's environment) into the faulty one.
    std::function<void(QProcessEnvironment&)> make;
    // A part of each warning the start gives: each once, and no other warning or error.
    std::vector<std::string> warnings;
    // The new player's food: the packaged grid's when the grid failed.
    int food;
    // What else the start must have reached before it is ended (none: its warnings).
    std::function<bool()> reached = [] { return true; };
};

// The healthy suite checks the app's end for leaks; these starts, many more, end without
// the check.
class BackEndFaultsEndToEndTest : public BackEndEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        BackEndEndToEndTest::SetUpTestSuite();
        LeaksChecked = false;
    }
    // The faulty first start, then a healthy start that keeps the first's food, shows the
    // button's picture, sends its events and readies the clip, and warns of nothing.
    void FirstStartWith(const Fault& fault)
    {
        FreshDataFolder();
        ServeCompleteBackEnd();
        QProcessEnvironment environment = Environment();
        fault.make(environment);
        NewLog();
        Server->ClearRequests();
        StartAndWaitForCharacter(0, {}, environment);
        SettleRewards();
        const auto warned = [&] {
            const std::string warnings = WarningsAndErrors(Log());
            return std::all_of(fault.warnings.begin(), fault.warnings.end(), [&](const std::string& w) { return Count(warnings, w) > 0; });
        };
        EXPECT_TRUE(WaitFor(warned, 30s)) << Log();
        EXPECT_TRUE(WaitFor(fault.reached, 60s)) << Log();
        EXPECT_EQ(LastFoodBalance(Log()), fault.food) << Log();
        const std::string output = QuitWithCtrlQ();
        const std::string warnings = WarningsAndErrors(output);
        EXPECT_EQ(TestSupport::Lines(warnings).size(), fault.warnings.size()) << warnings;
        // Each warning is one short line, and the app wrote nothing else.
        const auto lines = TestSupport::Lines(output);
        EXPECT_EQ(lines.size(), fault.warnings.size()) << output;
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), 500u) << line;
        for (const std::string& warning : fault.warnings)
            EXPECT_EQ(Count(warnings, warning), 1u) << "\"" << warning << "\" in\n" << warnings;

        ServeCompleteBackEnd();
        NewLog();
        Server->ClearRequests();
        StartAndWaitForCharacter(0);
        SettleRewards();
        EXPECT_EQ(LastFoodBalance(Log()), fault.food) << Log();
        EXPECT_TRUE(WaitFor([&] { return ButtonPictureShown(); }, 20s)) << "the promotion button shows no picture\n" << Log();
        EXPECT_TRUE(WaitFor([] { return RequestsTo(TestSupport::EventsPath) > 0; }, 30s)) << "no analytics events were sent";
        EXPECT_TRUE(WaitFor([] { return LogHas(std::string("Clip ") + ServedClipId + " is ready"); }, 30s)) << Log();
        EXPECT_EQ(WarningsAndErrors(QuitWithCtrlQ()), "");
    }
    // The back end with one address answering `reply` instead.
    static std::function<void(QProcessEnvironment&)> Serving(const char* method, std::string path, FakeReply reply)
    {
        return [method, path = std::move(path), reply = std::move(reply)](QProcessEnvironment&) { Server->On(method, path).Reply(reply); };
    }
    void TearDown() override
    {
        Closing.reset();
        BackEndEndToEndTest::TearDown();
    }
    std::optional<TestSupport::ClosingServer> Closing;
};

// The grid fails: the package's grid stands in, so a new player still gets its food; a
// grid with a field of the wrong type holds but for that field.
// Two suites, so that they run side by side.
class BackEndGridFaultsEndToEndTest : public BackEndFaultsEndToEndTest {};
class BackEndServiceFaultsEndToEndTest : public BackEndFaultsEndToEndTest {};

TEST_F(BackEndGridFaultsEndToEndTest, FirstStart_WarnsOnce_TheNewPlayerGetsThePackagedFood_NothingIsLost)
{
    const Fault faults[] = {
        {"grid 500", Serving("POST", TestSupport::GridPath, FakeReply(500, "internal error")),
         {"Grid request failed: the server answered with error status 500"}, PackagedFirstStart},
        // The server drops every connection: the grid, the events and the push channel's
        // address each fail once.
        {"closed connection",
         [this](QProcessEnvironment& env) { env.insert("MIMBLET_SERVER_URL", QString::fromStdString(Closing.emplace().BaseUrl())); },
         {"Grid request failed: the server closed the connection without a reply",
          "Sending analytics events failed: the server closed the connection without a reply",
          "Sending the push token to the server failed: the server closed the connection without a reply"},
         PackagedFirstStart},
        {"truncated reply", Serving("POST", TestSupport::GridPath, FakeReply(200, Grid(), "application/json").DroppingMidBody()),
         {"Grid request failed: the reply ended early"}, PackagedFirstStart},
        {"not JSON", Serving("POST", TestSupport::GridPath, FakeReply(200, "<html>busy</html>", "text/html")),
         {"The server's grid is not used: it is not a JSON object"}, PackagedFirstStart},
        // The rest of the grid holds: its first-install pack is given.
        {"wrong field type", Serving("POST", TestSupport::GridPath, FakeReply(200, Grid(R"("infoShopUrl": {"page": 1}, )"), "application/json")),
         {"\"infoShopUrl\" has an unexpected type"}, ServedNewAccount + ServedFirstInstall},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        FirstStartWith(fault);
        TearDown();
    }
}

// A clip the clip server cannot give, a promotion button picture that is not a picture, a
// push relay away for 30 s, or an analytics endpoint that answers with a whole error page
// (of text, or of bytes that are no UTF-8): the rest of the back end serves the new player
// as ever.
TEST_F(BackEndServiceFaultsEndToEndTest, FirstStart_WarnsOnce_NothingIsLost)
{
    const std::string clip = std::string(ServedClipId) + " from " + Server->Url("/media/clip.mp4");
    const Fault faults[] = {
        {"a clip that is not a video", Serving("GET", "/media/clip.mp4", FakeReply(200, "<html>not a video</html>", "video/mp4")),
         {"The clip " + clip + " is not a video"}, ServedNewAccount + ServedFirstInstall},
        {"a 404 clip", Serving("GET", "/media/clip.mp4", FakeReply(404, "not found")),
         {"The download of clip " + clip + " failed: the server answered with error status 404"}, ServedNewAccount + ServedFirstInstall},
        // Not kept: the next start downloads the promotion button's picture again.
        {"a button picture that is not a picture", Serving("GET", "/promo/button120.png", FakeReply(200, "<html>not a picture</html>", "image/png")),
         {"The grid button image from " + Server->Url("/promo/button120.png") + " is not a picture"}, ServedNewAccount + ServedFirstInstall},
        // The relay goes away once the channel is open, and answers its polls again 30 s later.
        {"the relay away for 30 s",
         [](QProcessEnvironment&) {
             const auto back = Clock::now() + 30s;
             Server->On("GET", std::string(ChannelPath) + "/next").Respond([back](const TestSupport::RecordedRequest&) {
                 return Clock::now() < back ? FakeReply(503, "away") : FakeReply(204).Delayed(3s);
             });
         },
         {"Push relay poll failed: the server answered with error status 503"}, ServedNewAccount + ServedFirstInstall,
         [] { return LogHas("The push relay answers again"); }},
        // What the server said comes as a short excerpt on the warning's line.
        {"analytics 500 with a long HTML page", Serving("POST", TestSupport::EventsPath, FakeReply(500, ErrorPage(), "text/html")),
         {"Sending analytics events failed: the server answered with error status 500 (<!DOCTYPE html> <html> <head>"},
         ServedNewAccount + ServedFirstInstall},
        // A page of bytes that are no UTF-8 is one space in the excerpt, not thousands of bytes.
        {"analytics 500 with a page of invalid bytes",
         Serving("POST", TestSupport::EventsPath, FakeReply(500, "<html>" + std::string(5000, '\x80') + "</html>", "text/html")),
         {"Sending analytics events failed: the server answered with error status 500 (<html> </html>)"},
         ServedNewAccount + ServedFirstInstall},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        FirstStartWith(fault);
        TearDown();
    }
}

} // namespace

// ---- A new player's first start: the top row's place, and food while the grid hangs ------

namespace {

using namespace E2E;

// The record button's red light: the one red of the page's top-left corner.
bool RecordRed(QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; }

// The height in window pixels of the middle of the record button's red light in `page` (a
// grab of the window), looked for in the scene's top-left corner; none without one.
std::optional<double> RecordLightHeight(const QImage& page)
{
    const QPoint corner = ButtonPoint(page.size(), 50, 80);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < std::min(corner.y(), page.height()); ++y)
        for (int x = 0; x < std::min(corner.x(), page.width()); ++x)
            if (RecordRed(page.pixelColor(x, y))) {
                sum += y;
                ++count;
            }
    return count >= 20 ? std::optional(sum / count) : std::nullopt;
}

class NewPlayerBackEndEndToEndTest : public BackEndEndToEndTest {
protected:
    // Where the page puts the record button's light: 34 scene units down its top row.
    double LightPlace() const { return ButtonPoint(Area.size(), 20, 34).y(); }
    // Whether the top row of buttons sits at its place once the page is at rest (what closed
    // over it has faded): the record button's light within a few pixels of its place (a row
    // moved by a banner's height is dozens of pixels off).
    ::testing::AssertionResult TopRowInPlace(const std::string& shot) const
    {
        QImage page;
        std::optional<double> height, before;
        const auto resting = [&] {
            before = height;
            height = RecordLightHeight(page = TheDisplay->Grab(Area));
            return height && before && std::abs(*height - *before) < 0.5;
        };
        WaitFor(resting, 10s);
        SaveScreenshot(page, shot);
        if (!height)
            return ::testing::AssertionFailure() << "no record button in the top row (" << shot << ")";
        std::cout << "[ measured ] " << shot << ": the record button's light sits " << *height - LightPlace()
                  << " px below its place" << std::endl;
        if (std::abs(*height - LightPlace()) > 6)
            return ::testing::AssertionFailure() << "the top row sits " << *height - LightPlace() << " px off its place (" << shot << ")";
        return ::testing::AssertionSuccess();
    }

    // A new install's start: the age gate answered with the first year old enough and the
    // child-mode question with No, each by the pointer as a user does (pressed again while
    // its pop-up is still coming in), at their places in the 480 x 720 window.
    void StartAsNewPlayer(const QProcessEnvironment& environment)
    {
        StartAfresh();
        NewLog();
        Server->ClearRequests();
        App = Start({}, {}, environment);
        unsigned long window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = FindWindow()) != 0; }, 15s)) << "no window appeared";
        ASSERT_TRUE(WaitFor([] { return LogHas("The main page is loaded"); }, 30s)) << Log();
        Area = Geometry(window);
        ASSERT_TRUE(WaitFor([] { return LogHas("The age gate asks for the year of birth"); }, 20s)) << Log();
        Pause(1s);   // the gate's entrance and its year column's set-up
        Click(Area.topLeft() + QPoint(240, 446));   // the arrow under the years: the first year old enough
        Pause(600ms);   // the column comes to rest
        ASSERT_TRUE(PressUntil(QPoint(240, 538), "The child-mode question is asked")) << Log();   // OK
        ASSERT_TRUE(PressUntil(QPoint(343, 540), "The child-mode question is answered")) << Log();   // No
        ASSERT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 10s)) << "the character is not drawn";
    }
    // Clicks the window's point `at` until the log says `line`; false after five presses.
    bool PressUntil(QPoint at, const std::string& line)
    {
        for (int press = 0; press < 5; ++press) {
            Click(Area.topLeft() + at);
            if (WaitFor([&] { return LogHas(line); }, 1s))
                return true;
        }
        return false;
    }

    // A new player's first start, whose server grid arrives, then a later start: the top row
    // of buttons sits at the same place in both.
    void TopRowAtFirstAndLaterStart(const QProcessEnvironment& environment, const std::string& renderer)
    {
        StartAsNewPlayer(environment);
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(WaitFor([&] { return ButtonPictureShown(); }, 20s)) << "the server's grid did not arrive\n" << Log();
        SettleRewards();
        EXPECT_TRUE(TopRowInPlace("e2e_first_start_top_row_" + renderer)) << Log();
        EXPECT_EQ(LastFoodBalance(Log()), ServedNewAccount + ServedFirstInstall) << Log();
        EXPECT_EQ(WarningsAndErrors(QuitWithCtrlQ()), "");

        NewLog();
        StartAndWaitForCharacter(0, {}, environment);
        SettleRewards();
        EXPECT_TRUE(WaitFor([&] { return ButtonPictureShown(); }, 20s)) << Log();
        EXPECT_TRUE(TopRowInPlace("e2e_later_start_top_row_" + renderer)) << Log();
        EXPECT_EQ(WarningsAndErrors(QuitWithCtrlQ()), "");
    }

    // A new player whose grid request hangs. The first start is closed during the wait for
    // a grid: it ends cleanly and leaves nothing stored. The next (still a new player's)
    // plays with the packaged grid's food a short while after the page shows, not stored
    // as the server's; the server's grid, once it answers, replaces it without a second
    // first-install pack, and the top row stays at its place.
    void NewPlayerWithAHangingGrid(const QProcessEnvironment& environment, const std::string& renderer)
    {
        FreshDataFolder();
        Server->On("POST", TestSupport::GridPath).Reply(FakeReply(200, Grid(), "application/json").Delayed(GridAnswersAfter));
        const std::string cache = (Root->path() + "/data/LocalState/grid_cache.json").toStdString();

        // Closed during the wait, as soon as the page shows
        NewLog();
        StartAndWaitForPage(0, {}, environment);
        EXPECT_TRUE(WaitFor([] { return RequestsTo(TestSupport::GridPath) > 0; }, 5s)) << "the app never asked for the grid";
        EXPECT_EQ(WarningsAndErrors(QuitWithCtrlQ()), "");
        EXPECT_FALSE(LogHas("stands in")) << Log();
        EXPECT_EQ(LastFoodBalance(Log()).value_or(0), 0) << Log();
        EXPECT_FALSE(std::filesystem::exists(cache));

        // The next start waits for the grid, then the packaged grid stands in
        NewLog();
        StartAndWaitForCharacter(0, {}, environment);
        EXPECT_TRUE(WaitFor([] { return LastFoodBalance(Log()) == PackagedFirstStart; }, 30s)) << Log();
        EXPECT_TRUE(LogHas("has given no grid in 10 s")) << Log();
        EXPECT_TRUE(WaitFor([] { return LogHas("The reward pop-up shows"); }, 10s)) << Log();
        PressKey("Escape");
        EXPECT_TRUE(WaitFor([] { return LogHas("The reward pop-up was closed by"); }, 10s)) << Log();
        EXPECT_FALSE(std::filesystem::exists(cache)) << "the packaged grid was stored as the server's";

        // And the server's grid replaces it
        EXPECT_TRUE(WaitFor([&] { return ButtonPictureShown(); }, GridAnswersAfter + 20s)) << "the server's grid did not arrive\n" << Log();
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(cache); }, 10s)) << "the server's grid was not stored";
        EXPECT_TRUE(TopRowInPlace("e2e_hanging_grid_top_row_" + renderer)) << Log();
        EXPECT_EQ(LastFoodBalance(Log()), PackagedFirstStart) << Log();
        EXPECT_EQ(Count(Log(), "First-install food pack granted"), 1u) << Log();
        EXPECT_EQ(WarningsAndErrors(QuitWithCtrlQ()), "");
    }

    // Long past the app's wait for a grid, well within its request's time-out.
    static constexpr auto GridAnswersAfter = 25s;
};

TEST_F(NewPlayerBackEndEndToEndTest, FirstStartWithTheServersGrid_AndALaterStart_TheTopRowSitsAtItsPlace)
{
    TopRowAtFirstAndLaterStart(Environment(), "software");
}

TEST_F(NewPlayerBackEndEndToEndTest, GridHangs_ThePackagedGridsFoodAfterTheWait_TheServersGridLater_ACloseDuringTheWaitIsClean)
{
    NewPlayerWithAHangingGrid(Environment(), "software");
}

// The same under Qt's default renderer (the app checks no leaks: the display's OpenGL
// driver keeps blocks no stack names).
class DefaultRendererNewPlayerBackEndEndToEndTest : public NewPlayerBackEndEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        NewPlayerBackEndEndToEndTest::SetUpTestSuite();
        LeaksChecked = false;
    }
};

TEST_F(DefaultRendererNewPlayerBackEndEndToEndTest, FirstStartWithTheServersGrid_AndALaterStart_TheTopRowSitsAtItsPlace)
{
    TopRowAtFirstAndLaterStart(DefaultRenderer(), "default_renderer");
}

TEST_F(DefaultRendererNewPlayerBackEndEndToEndTest, GridHangs_ThePackagedGridsFoodAfterTheWait_TheServersGridLater_ACloseDuringTheWaitIsClean)
{
    NewPlayerWithAHangingGrid(DefaultRenderer(), "default_renderer");
}

} // namespace
