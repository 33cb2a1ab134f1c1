// The real program as a user meets it: on a private X display with a private PulseAudio
// daemon, started, looked at, clicked, started a second time, closed and started again.
// Each test starts on a data folder of its own.

#include "tests/e2e/AppFixture.h"

#include <QFile>

#include <tuple>

namespace {

using namespace E2E;

TEST_F(AppEndToEndTest, FirstRun_DrawsReactsFeedsTakesASecondStartAndClosesCleanly)
{
    const unsigned long window = StartAndWaitForCharacter(0);
    ASSERT_NE(window, 0u);
    const QImage idle = TheDisplay->Grab(Area);
    SaveScreenshot(idle, "e2e_idle");

    // The sound server lists the app's streams under its name and icon.
    const std::string clients = Daemon->Pactl({"list", "clients"});
    EXPECT_NE(clients.find("application.name = \"Mimblet\""), std::string::npos) << clients;
    EXPECT_NE(clients.find("application.icon_name = \"mimblet\""), std::string::npos) << clients;

    // The main page loads neither FFmpeg nor the web engine: the video probe comes with the
    // first video checked, the web engine with the first page. Drawn by the software scene
    // graph, it loads no OpenGL driver either (the web engine's shared contexts, allowed
    // before the application object, made it load one as it started).
    QFile maps(QString("/proc/%1/maps").arg(App->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library :
         {"libavformat", "libavcodec", "libVideoProbe", "libWebEngineHost", "libQt6WebEngine", "_dri.so", "libLLVM", "libGLX_mesa"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is loaded on the main page";

    // A click on the head plays the head poke: a large part of the picture changes.
    Click(Area.topLeft() + ScenePoint(Area.size(), 160, 170));
    double changed = 0;
    WaitFor([&] { return (changed = std::max(changed, ChangedShare(idle, TheDisplay->Grab(Area)))) > 0.04; }, 3s);
    EXPECT_GT(changed, 0.04) << "no animation after a click on the head";

    // The page follows the window: a desktop-sized and a phone-sized window both show the
    // whole character, once the page is laid out for them.
    for (const auto& [width, height, name] : {std::tuple{1280, 800, "e2e_desktop"}, {360, 640, "e2e_phone"}}) {
        RunTool("xdotool", {"windowsize", "--sync", QString::number(window), QString::number(width), QString::number(height)});
        const QRect resized = Geometry(window);
        EXPECT_TRUE(WaitFor([&] { return FoodButtonShown(resized); }, 10s)) << "the page is not laid out for " << name;
        const QImage picture = TheDisplay->Grab(resized);
        SaveScreenshot(picture, name);
        EXPECT_EQ(resized.size(), QSize(width, height));
        EXPECT_GT(FurPixels(picture), 1500) << name;
    }
    RunTool("xdotool", {"windowsize", "--sync", QString::number(window), QString::number(Area.width()), QString::number(Area.height())});
    ASSERT_TRUE(WaitFor([&] { return FoodButtonShown(Area); }, 10s)) << "the page is not laid out for its first size";

    // Feeding: the food button opens the tray, a food is eaten and the balance drops.
    WaitFor([&] { return LastFoodBalance(Log()).value_or(0) > 0; }, 10s);
    const auto before = LastFoodBalance(Log());
    ASSERT_TRUE(before.has_value());
    ASSERT_GT(*before, 0);
    Click(Area.topLeft() + FoodButtonMiddle(Area.size()));
    EXPECT_TRUE(WaitFor([&] { return TrayShown(Area); }, 10s)) << "the tray did not open";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_tray_open");
    Click(Area.topLeft() + FoodButtonMiddle(Area.size(), 400));
    EXPECT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == *before - 1; }, 5s)) << "balance stayed at " << *before;

    // A second start while the window is minimised (the app suspended) hands its arguments
    // to this one, ends at once, and brings the window back (the app resumed).
    const std::size_t beforeSecond = Log().size();
    TheDisplay->Minimise(window);
    ASSERT_TRUE(WaitFor([&] { return LogSince(beforeSecond).find("App suspended") != std::string::npos; }, 5s));
    auto second = Start({"vx-launch=second"});
    ASSERT_TRUE(second->waitForFinished(10000));
    ExpectCleanExit(*second, second->readAll().toStdString());
    EXPECT_TRUE(WaitFor([&] { return LogSince(beforeSecond).find("Launched with 16 characters") != std::string::npos; }, 5s));
    EXPECT_EQ(App->state(), QProcess::Running);
    EXPECT_TRUE(WaitFor([&] { return TheDisplay->Shows(window); }, 5s)) << "the minimised window stayed minimised";
    TheDisplay->SetIconic(window, false);   // the window manager's part of restoring
    EXPECT_TRUE(WaitFor([&] { return LogSince(beforeSecond).find("App resumed") != std::string::npos; }, 5s));

    // Closing: the process ends with 0 and nothing went wrong on the way.
    TheDisplay->RequestClose(window);
    ASSERT_TRUE(App->waitForFinished(15000)) << "the app did not end after its window closed";
    ExpectCleanExit(*App, App->readAll().toStdString());
    const std::string log = Log();
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
    EXPECT_NE(log.rfind("The app ends (0)"), std::string::npos);
    EXPECT_FALSE(QFile::exists(Root->path() + "/data/LocalState/crash_log.txt"));
}

TEST_F(AppEndToEndTest, Restart_KeepsTheFoodBalance)
{
    // A first start in which a food is eaten: the balance differs from a new player's.
    StartAndWaitForCharacter(0);
    ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()).value_or(0) > 0; }, 10s)) << Log();
    const int before = *LastFoodBalance(Log());
    Feed();
    ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == before - 1; }, 5s)) << "balance stayed at " << before;
    CloseCleanly();

    // The app starts its log afresh; the old one goes first so nothing of it is read.
    QFile::remove(Root->path() + "/data/LocalState/VxNativeLog.txt");
    StartAndWaitForCharacter(0);
    EXPECT_TRUE(WaitFor([&] { return LastFoodBalance(Log()).has_value(); }, 10s)) << Log();
    EXPECT_EQ(LastFoodBalance(Log()), before - 1);
}

TEST_F(AppEndToEndTest, ClosingWhileTheCharacterReacts_EndsCleanly)
{
    // A poke starts an animation with its sound; the window closes while both run. The
    // audio library may speak (it is quiet unless asked): were the process's static clean-up
    // to run with the sound device still open, it would say the device was not closed.
    QProcessEnvironment environment = Environment();
    environment.insert("ALSOFT_LOGLEVEL", "2");
    for (int round = 0; round < 3; ++round) {
        QFile::remove(Root->path() + "/data/LocalState/VxNativeLog.txt");
        const unsigned long window = StartAndWaitForCharacter(0, {}, environment);
        ASSERT_NE(window, 0u);
        const QImage idle = TheDisplay->Grab(Area);
        // A new point each round: xdotool's synchronous move waits for the pointer to move.
        Click(Area.topLeft() + ScenePoint(Area.size(), 150 + 10 * round, 170));
        ASSERT_TRUE(WaitFor([&] { return ChangedShare(idle, TheDisplay->Grab(Area)) > 0.04; }, 5s)) << "no animation after the poke";
        TheDisplay->RequestClose(window);
        ASSERT_TRUE(App->waitForFinished(15000)) << "the app did not end after its window closed";
        const std::string output = App->readAll().toStdString();
        SCOPED_TRACE(round);
        ExpectCleanExit(*App, output);
        EXPECT_EQ(output.find("not closed"), std::string::npos) << "round " << round << ": " << output;
    }
}

} // namespace
