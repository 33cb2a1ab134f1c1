// How the real program ends, and how it does not: the desktop's back keys (Esc,
// Backspace) on every screen of the first start leave it running, Ctrl+Q ends it
// promptly also while the grid's server has stalled after its headers, and a display
// that goes away ends it at once.

#include "tests/e2e/AppFixture.h"

namespace {

using namespace E2E;

using TestSupport::GridPath;

// The first start of a new install: the splash, the age gate and the child-mode question.
class FirstStartEndToEndTest : public AppEndToEndTest {
protected:
    bool WaitForLine(const std::string& line) const
    {
        return WaitFor([&] { return LogHas(line); }, 20s);
    }
};

// The stalled grid: its headers and first bytes come at once, then nothing for a minute.
class StalledGridEndToEndTest : public AppEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        AppEndToEndTest::SetUpTestSuite();
        Server->ClearRoutes();
        Server->On("POST", GridPath).Reply(TestSupport::FakeReply(200, {}, "application/json").Generated(100000, true, 16, 60s));
        Server->On("POST", "/rest/data/1/events/").Reply(TestSupport::FakeReply(200));
    }
};

// The app on a display of its own, which the test ends as an X server that quits or
// crashes would.
class DisplayLossEndToEndTest : public AppEndToEndTest {};

} // namespace

// Each back key on each screen of the first start: the app stays, and each screen goes on
// as its back key says (the splash stays until the page is there, the age gate closes
// unanswered, the child-mode question is answered "no").
TEST_F(FirstStartEndToEndTest, BackKeysOnTheSplashTheAgeGateAndTheChildModeQuestion_LeaveTheAppRunning)
{
    for (const char* key : {"Escape", "BackSpace"}) {
        SCOPED_TRACE(key);
        StartAfresh();
        App = Start();
        unsigned long window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = FindWindow()) != 0; }, 15s)) << "no window appeared";
        PressKey(key, window);   // the splash shows until the page has loaded

        ASSERT_TRUE(WaitForLine("The age gate asks for the year of birth")) << Log();
        // The gate is on screen once the splash over it has faded: it hides the character.
        ASSERT_TRUE(WaitForLine("The main page is loaded")) << Log();
        Area = Geometry(window);
        ASSERT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) < 500; }, 10s)) << "the age gate is not shown";
        SaveScreenshot(TheDisplay->Grab(Area), std::string("e2e_first_start_age_gate_") + key);
        PressKey(key, window);
        ASSERT_TRUE(WaitForLine("The age gate was closed without an answer")) << Log();

        ASSERT_TRUE(WaitForLine("The child-mode question is asked")) << Log();
        PressKey(key, window);
        ASSERT_TRUE(WaitForLine("The child-mode question is answered")) << Log();

        // The character is there, the app runs on, nothing ended it.
        EXPECT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 10s)) << "the character is not drawn";
        PressKey(key, window);   // and once more on the bare page
        EXPECT_FALSE(App->waitForFinished(1000)) << "a back key ended the app";
        EXPECT_EQ(App->state(), QProcess::Running);
        const std::string log = Log();
        EXPECT_EQ(log.find("The window closes"), std::string::npos) << log;
        EXPECT_EQ(log.find("The app ends"), std::string::npos) << log;
        CloseCleanly();
    }
}

// A grid request stalled after its headers does not hold the quit up.
TEST_F(StalledGridEndToEndTest, CtrlQWhileTheGridStalls_EndsTheAppPromptly)
{
    const unsigned long window = StartAndWaitForCharacter(0);
    ASSERT_NE(window, 0u);
    const auto gridAsked = [] {
        for (const auto& request : Server->Requests())
            if (request.Path == GridPath)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(gridAsked, 20s)) << "the app never asked for the grid";

    // Held up, the quit would wait the closing's whole wait for background work (5 s) and
    // say so in the log, then the end's (5 s more) and warn of it.
    const auto asked = Clock::now();
    PressKey("ctrl+q", window);
    ExpectPromptEnd(WatchTheEnd(asked), "Ctrl+Q with a stalled grid request");
    ASSERT_TRUE(App->state() == QProcess::NotRunning || App->waitForFinished(30000)) << "the app still ran 30 s after Ctrl+Q";
    ExpectCleanExit(*App, App->readAll().toStdString());
    const std::string log = Log();
    EXPECT_NE(log.rfind("The app ends (0)"), std::string::npos) << log;
    EXPECT_EQ(log.find("The closing's wait ended with work still running"), std::string::npos) << log;
    EXPECT_EQ(log.find("Background work still running as the app ends"), std::string::npos) << log;
}

// Qt ends the process when it finds its display gone: the app goes at once, Qt's reason
// in its log, and nothing runs on after it (no sanitizer report, no crash, no hang).
TEST_F(DisplayLossEndToEndTest, TheXServerEnding_EndsTheAppAtOnce)
{
    auto display = std::make_unique<VirtualDisplay>(480, 720);
    QProcessEnvironment environment = Environment();
    environment.insert("DISPLAY", QString::fromStdString(display->Name()));
    App = Start({}, {}, environment);
    ASSERT_TRUE(WaitFor([] { return Log().find("The main page is loaded") != std::string::npos; }, 30s)) << Log();

    display.reset();
    ASSERT_TRUE(App->waitForFinished(20000)) << "the app still ran 20 s after its display ended";
    const std::string output = App->readAll().toStdString();
    EXPECT_EQ(App->exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(App->exitCode(), 1) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    const std::string log = Log();
    EXPECT_NE(log.find("The X11 connection broke"), std::string::npos) << log;
}
