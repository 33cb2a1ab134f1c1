// Every way the real program is asked to end, at every moment: with Qt's default renderer
// (OpenGL on the display's Mesa, drawn on a render thread of its own) as well as the
// software one, on the splash, the age gate and the game, during the start, around the end
// of a clip's save, while the share sheet fades and while a recorded clip plays. Each close
// takes the window away before its own work, ends the process with 0 in the usual time and
// leaves nothing for the next start to report as a crash.

#include "tests/e2e/AppFixture.h"
#include "tests/support/ThreadState.h"

#include <QDir>
#include <QFile>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace {

using namespace E2E;

// How the test asks the app to end.
enum class Ending { CloseButton, CtrlQ, Sigterm };

const char* NameOf(Ending ending)
{
    switch (ending) {
    case Ending::CloseButton:
        return "the close button";
    case Ending::CtrlQ:
        return "Ctrl+Q";
    case Ending::Sigterm:
        return "SIGTERM";
    }
    return "?";
}

class CloseEndToEndTest : public AppEndToEndTest {
protected:
    // Asks the running app to end; false when it had no window to ask through.
    bool Ask(Ending ending) const { return Ask(ending, ending == Ending::Sigterm ? 0 : FindWindow()); }
    // The same through `window`, found beforehand.
    bool Ask(Ending ending, unsigned long window) const
    {
        if (ending == Ending::Sigterm)
            return ::kill(static_cast<pid_t>(App->processId()), SIGTERM) == 0;
        if (window == 0)
            return false;
        if (ending == Ending::CtrlQ)
            PressKey("ctrl+q", window);
        else
            TheDisplay->RequestClose(window);
        return true;
    }

    // Whether the app's process catches SIGTERM yet (the signal mask it shows the system).
    bool CatchesSigterm() const
    {
        const auto caught = TestSupport::StatusField("/proc/" + std::to_string(App->processId()) + "/status", "SigCgt");
        return caught && ((std::stoull(*caught, nullptr, 16) >> (SIGTERM - 1)) & 1);
    }

    // The app ended by itself in the usual time, with 0, its last line logged, and left no
    // crash report: no crash log, no crash mark, and no run mark for the next start to
    // report as a run that ended without closing.
    void ExpectCleanEnd()
    {
        if (App->state() != QProcess::NotRunning && !App->waitForFinished(30000)) {
            const std::string stacks = Stacks(*App);
            FAIL() << "the app still ran 30 s after it was asked to end; its threads:\n" << stacks << "\n" << Log();
        }
        ExpectCleanExit(*App, App->readAll().toStdString());
        const std::string log = Log();
        EXPECT_NE(log.rfind("The app ends (0)"), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
        // The window went as the close began, before its work: the first suspend hook comes
        // after it.
        const auto suspending = log.find("Suspending app...");
        if (suspending != std::string::npos)
            EXPECT_LT(log.find("The window is hidden"), suspending) << "the window stayed up through the suspend hooks\n" << log;
        const QString local = Root->path() + "/data/LocalState/";
        EXPECT_FALSE(QFile::exists(local + "crash_log.txt"));
        EXPECT_FALSE(QFile::exists(local + "run_mark.txt"));
        EXPECT_FALSE(Stored<bool>("applicationCrashed", false));
    }

    // Records a clip of about `length` with the record button (with a poke on the head, when
    // asked, which gives it movement and sound) and waits for the sharing list that opens:
    // `buttons` gets its play, save and share buttons.
    void RecordIntoTheList(std::chrono::milliseconds length, bool pokeTheHead, std::vector<QPoint>& buttons)
    {
        const QPoint record = RecordButton();
        Click(record);
        ASSERT_TRUE(WaitFor([&] { return LogHas("Recording started"); }, 5s)) << Log();
        if (pokeTheHead)
            Click(Area.topLeft() + ScenePoint(Area.size(), 160, 170));
        Pause(length);
        Click(record + QPoint(1, 0));
        ASSERT_TRUE(WaitFor([&] { return (buttons = ListAtRest(TheDisplay->Grab(Area))).size() == 3; }, 10s))
            << ButtonsDownTheMiddle(TheDisplay->Grab(Area)).size() << " buttons in the sharing list";
    }

    // Records a clip of about `length`, then presses Play in the sharing list that opens;
    // returns once the clip plays.
    void PlayARecording(std::chrono::milliseconds length)
    {
        std::vector<QPoint> buttons;
        ASSERT_NO_FATAL_FAILURE(RecordIntoTheList(length, true, buttons));
        Click(Area.topLeft() + buttons[0]);
        ASSERT_TRUE(WaitFor([&] { return LogHas("The clip plays"); }, 10s)) << Log();
    }

    // Each way of ending while the share sheet fades in (as soon as the clip it shares is
    // saved) and while it fades out (as soon as the display shows it fading after Esc
    // closed it): the close cancels the fade, which is no failure, so the app ends with 0
    // and says nothing of it in a warning or an error.
    void EndEachWayWhileTheShareSheetFades(const QProcessEnvironment& environment)
    {
        for (const bool fadingIn : {true, false})
            for (const Ending ending : {Ending::CtrlQ, Ending::CloseButton, Ending::Sigterm}) {
                SCOPED_TRACE(std::string(NameOf(ending)) + (fadingIn ? " as the sheet fades in" : " as the sheet fades out"));
                // The fade out lasts a fraction of a second: on a loaded machine the close may
                // land after it, which is no close mid fade, so such an attempt is made again.
                Attempt attempt = Attempt::Missed;
                for (int i = 0; i < MidFadeAttempts && attempt == Attempt::Missed; ++i)
                    attempt = EndWhileTheShareSheetFades(environment, fadingIn, ending);
                EXPECT_NE(attempt, Attempt::Missed) << "in " << MidFadeAttempts << " attempts the sheet had faded out before the close";
            }
    }
    enum class Attempt { ClosedMidFade, Missed, Failed };
    static constexpr int MidFadeAttempts = 3;
    // One start that records a clip, shares it and ends `ending` way while the sheet fades
    // in or out. Missed when the close came after the fade out had ended: the share, which
    // ends once the sheet has gone, had ended before the window closed.
    Attempt EndWhileTheShareSheetFades(const QProcessEnvironment& environment, bool fadingIn, Ending ending)
    {
        FreshDataFolder();
        if (!UseVideosFolder(Root->path() + "/Videos")) {
            ADD_FAILURE() << "no Videos folder";
            return Attempt::Failed;
        }
        const unsigned long window = StartAndWaitForCharacter(0, {}, environment);
        std::vector<QPoint> buttons;
        RecordIntoTheList(1500ms, false, buttons);
        if (window == 0 || buttons.size() != 3)
            return Attempt::Failed;
        const std::size_t shared = Log().size();
        Click(Area.topLeft() + buttons[2]);
        const bool fading = fadingIn ? AwaitLineClosely("The clip was saved as") : EscapeAndAwaitTheFadeOut(window);
        if (!fading) {
            ADD_FAILURE() << "the sheet was not seen fading\n" << Log();
            return Attempt::Failed;
        }
        EXPECT_TRUE(Ask(ending, window));
        ExpectCleanEnd();
        // The start warns of what the fake back end's grid lacks; from the share on,
        // nothing is warned of.
        const std::string log = LogSince(shared);
        EXPECT_EQ(log.find("WARN "), std::string::npos) << log;
        const auto shareEnded = log.find("the list takes presses again");
        const bool missed = !fadingIn && shareEnded != std::string::npos && shareEnded < log.find("The window closes");
        return missed ? Attempt::Missed : Attempt::ClosedMidFade;
    }
    // Once the share sheet has faded in and shows at full strength, presses Esc; true as
    // soon as the display shows the sheet fading out: its body, between its buttons, no
    // longer in its own colour.
    bool EscapeAndAwaitTheFadeOut(unsigned long window)
    {
        std::vector<QPoint> sheet;
        if (!AwaitLineClosely("The share sheet has faded in")
            || !WaitFor([&] { return (sheet = SheetAtRest(TheDisplay->Grab(Area))).size() == 3; }, 5s))
            return false;
        const QRect body(Area.topLeft() + (sheet[0] + sheet[1]) / 2, QSize(1, 1));
        PressKey("Escape", window);
        return AwaitClosely([&] { return !Alike(TheDisplay->Grab(body).pixelColor(0, 0), SheetBody); });
    }
    // Waits until `done` holds, looking `every` few milliseconds; false after 30 s.
    static bool AwaitClosely(const std::function<bool()>& done, std::chrono::milliseconds every = 5ms)
    {
        const auto until = Clock::now() + 30s;
        while (!done()) {
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for(every);
        }
        return true;
    }
    static bool AwaitLineClosely(const std::string& line) { return AwaitClosely([&line] { return LogHas(line); }); }

    // Each way of ending, 2 s into the playing of a 12 s recording: the playback stops with
    // the close, so the window goes and the app ends as promptly as at any other moment,
    // with nothing left running behind.
    void EndEachWayDuringPlay(const QProcessEnvironment& environment)
    {
        for (const Ending ending : {Ending::CtrlQ, Ending::CloseButton, Ending::Sigterm}) {
            SCOPED_TRACE(NameOf(ending));
            FreshDataFolder();
            ASSERT_NE(StartAndWaitForCharacter(0, {}, environment), 0u);
            ASSERT_NO_FATAL_FAILURE(PlayARecording(12s));
            Pause(2s);
            ASSERT_TRUE(Ask(ending));
            ExpectPromptEnd(WatchTheEnd(Clock::now()), std::string(NameOf(ending)) + " during Play");
            EXPECT_TRUE(LogHas("The clip was stopped")) << Log();
            EXPECT_FALSE(LogHas("Background work still running")) << Log();
            ExpectCleanEnd();
        }
    }
};

// Qt's default renderer draws on a render thread of its own. The sanitized app checks for
// no leaks here, and takes the fast unwinder: the display's OpenGL driver keeps blocks no
// stack names, and it compiles its shaders at run time, where the whole-stack unwinder
// would allocate inside the unwinder's own lock and wait on itself.
class DefaultRendererCloseEndToEndTest : public CloseEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        CloseEndToEndTest::SetUpTestSuite();
        LeaksChecked = false;
    }
    static QProcessEnvironment DefaultRenderer()
    {
        QProcessEnvironment env = Environment();
        env.remove("QT_QUICK_BACKEND");
        env.insert("QSG_RENDER_LOOP", "threaded");
        return env;
    }
    void StartAndWaitForLine(const std::string& line)
    {
        App = Start({}, {}, DefaultRenderer());
        ASSERT_TRUE(WaitFor([&] { return LogHas(line); }, 30s)) << Log();
        ASSERT_TRUE(WaitFor([&] { return FindWindow() != 0; }, 10s)) << "no window appeared";
    }
};

// Holds the app's UI thread (its main thread) still through ptrace, which a test may do to
// the program it started, while the app's other threads run on: what they post to the UI
// thread waits until it is let go.
class HeldUiThread {
public:
    // Whether this process may trace a program it starts (a container's policy may forbid
    // ptrace altogether): a child that waits is seized and ended.
    static bool Allowed()
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        if (child < 0)
            return false;
        const bool seized = ::ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0;
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return seized;
    }

    explicit HeldUiThread(pid_t app) : m_app(app)
    {
        m_seized = ::ptrace(PTRACE_SEIZE, app, nullptr, nullptr) == 0;
        int status = 0;
        m_held = m_seized && ::ptrace(PTRACE_INTERRUPT, app, nullptr, nullptr) == 0 && ::waitpid(app, &status, __WALL) == app
                 && WIFSTOPPED(status);
    }
    ~HeldUiThread() { Release(); }
    HeldUiThread(const HeldUiThread&) = delete;
    HeldUiThread& operator=(const HeldUiThread&) = delete;

    bool Held() const { return m_held; }
    void Release()
    {
        if (std::exchange(m_seized, false))
            ::ptrace(PTRACE_DETACH, m_app, nullptr, nullptr);
    }

private:
    pid_t m_app;
    bool m_seized = false;
    bool m_held = false;
};

// A close that comes as a clip's save begins: the encoder has handed the clip over and the
// save into the Videos folder, a slow one (25 KB/s, a network share: each 16 KB piece takes
// more than half a second), is the UI thread's next step. The app runs with the slow folder
// preloaded (preload/SlowFolder.cpp).
class SlowFolderCloseEndToEndTest : public CloseEndToEndTest {
protected:
    // Where an attempt's close came: before the encoding had ended (it was cancelled, no save
    // was asked for), as the save began (it was asked for and made nothing), or once the copy
    // was under way (it wrote into the folder before the close stopped it).
    enum class Landing { BeforeTheClip, AsTheSaveBegins, MidCopy, Failed };
    static constexpr const char* LandingNames[] = {"before the clip was ready", "as the save began", "mid copy", "failed"};
    static constexpr int Attempts = 3;

    // One start that records a clip and saves it into the slow folder. Once the encoder has
    // written the clip (its index in place), the UI thread is held while the encoding ends
    // and hands the clip over, whose save then waits for the UI thread; SIGTERM comes, and
    // the UI thread is let go. Whatever the close meets, the app ends as promptly as at any
    // other moment and leaves nothing in the folder.
    Landing SaveAndEndAsTheSaveBegins()
    {
        FreshDataFolder();
        const QString videos = Root->path() + "/Videos";
        QDir(videos).removeRecursively();
        if (!QDir().mkpath(videos) || !UseVideosFolder(videos)) {
            ADD_FAILURE() << "no Videos folder";
            return Landing::Failed;
        }
        QProcessEnvironment environment = Environment();
        environment.insert("LD_PRELOAD", MIMBLET_SLOW_FOLDER_LIBRARY);
        environment.insert("MIMBLET_SLOW_FOLDER", videos);
        std::vector<QPoint> buttons;
        if (StartAndWaitForCharacter(0, {}, environment) == 0)
            return Landing::Failed;
        RecordIntoTheList(1500ms, false, buttons);
        if (buttons.size() != 3)
            return Landing::Failed;
        const std::size_t saved = Log().size();
        const std::filesystem::path clip = (Root->path() + "/data/LocalState/Mimblet.mp4").toStdString();
        const std::filesystem::path folder = videos.toStdString();
        // Whether anything was written into the folder: the copy had begun.
        std::atomic<bool> written = false;
        std::jthread watch([&](const std::stop_token& stop) {
            while (!stop.stop_requested() && !(written = HoldsAFile(folder)))
                std::this_thread::sleep_for(2ms);
        });
        Click(Area.topLeft() + buttons[1]);
        const bool encoded = AwaitClosely([&] { return HasItsIndex(clip); }, 1ms);
        HeldUiThread ui(static_cast<pid_t>(App->processId()));
        EXPECT_TRUE(ui.Held()) << "the UI thread could not be held: " << std::strerror(errno);
        // The file closes as the encoder goes; the clip is handed over a moment later.
        const bool handedOver = encoded && ui.Held() && AwaitClosely([&] { return !AppHoldsOpen(clip); }, 1ms);
        std::this_thread::sleep_for(20ms);
        const auto asked = Clock::now();
        EXPECT_TRUE(Ask(Ending::Sigterm));
        // The signal's handler runs on another thread and wakes the UI thread's loop.
        std::this_thread::sleep_for(20ms);
        ui.Release();
        ExpectPromptEnd(WatchTheEnd(asked), "SIGTERM as the save began");
        ExpectCleanEnd();
        watch.request_stop();
        watch.join();
        EXPECT_FALSE(HoldsAFile(folder)) << "a clip or its part was left in the folder";
        if (!handedOver) {
            ADD_FAILURE() << "the encoder did not hand a clip over\n" << Log();
            return Landing::Failed;
        }
        const bool saveAsked = LogSince(saved).find("The clip was not saved") != std::string::npos;
        const Landing landing = written ? Landing::MidCopy : saveAsked ? Landing::AsTheSaveBegins : Landing::BeforeTheClip;
        std::cout << "[ aimed ] SIGTERM came " << LandingNames[static_cast<int>(landing)] << std::endl;
        return landing;
    }

    // Whether the app holds `file` open.
    bool AppHoldsOpen(const std::filesystem::path& file) const
    {
        std::error_code error;
        const auto path = std::filesystem::weakly_canonical(file, error);
        const std::filesystem::path fds = "/proc/" + std::to_string(App->processId()) + "/fd";
        auto it = std::filesystem::directory_iterator(fds, error);
        for (; !error && it != std::filesystem::end(it); it.increment(error)) {
            std::error_code closed;   // a descriptor closed since it was listed reads as nothing
            if (std::filesystem::read_symlink(it->path(), closed) == path)
                return true;
        }
        return false;
    }
    // Whether the MP4 file is whole: its index (moov) follows its type box, where the muxer
    // moves it as its last step.
    static bool HasItsIndex(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        unsigned char head[16] = {};
        if (!in.read(reinterpret_cast<char*>(head), sizeof head))
            return false;
        const std::uint32_t typeBox = std::uint32_t{head[0]} << 24 | std::uint32_t{head[1]} << 16 | std::uint32_t{head[2]} << 8 | head[3];
        char next[4] = {};
        in.seekg(typeBox + 4);
        return in.read(next, sizeof next) && std::string_view(next, sizeof next) == "moov";
    }
    // Whether any file stands in `folder` or below it.
    static bool HoldsAFile(const std::filesystem::path& folder)
    {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error); !error && it != std::filesystem::end(it);
             it.increment(error))
            if (!it->is_directory(error))
                return true;
        return false;
    }
};

} // namespace

// On the game and on the first start's age gate, each way of ending: the render thread is
// still drawing when the window goes.
TEST_F(DefaultRendererCloseEndToEndTest, EveryEnding_OnTheGameAndOnTheAgeGate_EndsWithZero)
{
    for (const bool firstStart : {false, true})
        for (const Ending ending : {Ending::CloseButton, Ending::CtrlQ, Ending::Sigterm}) {
            SCOPED_TRACE(std::string(NameOf(ending)) + (firstStart ? " on the age gate" : " on the game"));
            if (firstStart)
                StartAfresh();
            else
                FreshDataFolder();
            StartAndWaitForLine(firstStart ? "The age gate asks for the year of birth" : "The main page is loaded");
            if (!firstStart) {
                Area = Geometry(FindWindow());
                ASSERT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 10s)) << "the character is not drawn";
            }
            ASSERT_TRUE(Ask(ending));
            ExpectCleanEnd();
            EXPECT_NE(Log().find("The window closes"), std::string::npos) << Log();
        }
}

// A close while a recorded clip plays, drawn by Qt's default renderer.
TEST_F(DefaultRendererCloseEndToEndTest, EveryEndingDuringPlay_EndsAtOnceWithZero)
{
    EndEachWayDuringPlay(DefaultRenderer());
}

// A close while the share sheet fades in or out, drawn by Qt's default renderer.
TEST_F(DefaultRendererCloseEndToEndTest, EveryEndingWhileTheShareSheetFades_EndsQuietlyWithZero)
{
    EndEachWayWhileTheShareSheetFades(DefaultRenderer());
}

// A close while the share sheet fades in or out, drawn by the software renderer.
TEST_F(CloseEndToEndTest, EveryEndingWhileTheShareSheetFades_EndsQuietlyWithZero)
{
    EndEachWayWhileTheShareSheetFades(Environment());
}

// A close while a recorded clip plays, drawn by the software renderer; the app's end checks
// for leaks.
TEST_F(CloseEndToEndTest, EveryEndingDuringPlay_EndsAtOnceWithZero)
{
    EndEachWayDuringPlay(Environment());
}

// The start, moment by moment: asked to end as soon as it catches the request (before its
// application object or its log exist), before the window shows, as it appears, while the
// splash covers the loading page, as the first frame is drawn and as the page is loaded,
// the app closes as it would later.
TEST_F(CloseEndToEndTest, EndingAtEachMomentOfTheStart_IsACleanClose)
{
    struct Moment {
        std::string name;
        std::function<bool()> reached;
        bool windowShows;   // whether there is a window to press Ctrl+Q in
    };
    const auto line = [](const std::string& text, bool windowShows) {
        return Moment {"at \"" + text + "\"", [text] { return LogHas(text); }, windowShows};
    };
    const Moment moments[] = {
        {"as it catches SIGTERM", [this] { return CatchesSigterm(); }, false},
        line("Launched with", false),
        {"as the window appears", [] { return FindWindow() != 0; }, true},
        line("Food balance", true),
        line("The first character frame is drawn", true),
        line("The main page is loaded", true),
    };
    for (const Moment& moment : moments)
        for (const Ending ending : {Ending::Sigterm, Ending::CtrlQ}) {
            if (ending == Ending::CtrlQ && !moment.windowShows)
                continue;
            SCOPED_TRACE(std::string(NameOf(ending)) + " " + moment.name);
            FreshDataFolder();
            App = Start();
            ASSERT_TRUE(WaitFor(moment.reached, 30s)) << Log();
            ASSERT_TRUE(Ask(ending));
            ExpectCleanEnd();
        }
}

// Ctrl+Q while a clip is saved to Videos and in the moments after: the saving view, its
// notice and their animations end with the window, however far they got.
TEST_F(CloseEndToEndTest, CtrlQAroundTheEndOfASave_EndsPromptlyWithZero)
{
    // The moments: after "Save video" is pressed (while the clip is encoded and copied),
    // and after the copy is logged (as the saving view shows its notice and fades).
    struct Moment {
        bool afterTheCopy;
        std::chrono::milliseconds later;
    };
    const Moment moments[] = {{false, 300ms}, {true, 0ms}, {true, 100ms}, {true, 250ms}, {true, 500ms}, {true, 1000ms}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(std::to_string(moment.later.count()) + (moment.afterTheCopy ? " ms after the copy" : " ms into the save"));
        FreshDataFolder();
        ASSERT_TRUE(UseVideosFolder(Root->path() + "/Videos"));
        ASSERT_NE(StartAndWaitForCharacter(0), 0u);

        // A short recording, then "Save video" in the sharing list that opens.
        std::vector<QPoint> buttons;
        ASSERT_NO_FATAL_FAILURE(RecordIntoTheList(1500ms, false, buttons));
        Click(Area.topLeft() + buttons[1]);
        if (moment.afterTheCopy)
            ASSERT_TRUE(WaitFor([&] { return LogHas("The clip was saved as"); }, 30s)) << Log();
        Pause(moment.later);
        ASSERT_TRUE(Ask(Ending::CtrlQ));
        ExpectCleanEnd();
    }
}

// SIGTERM as the save of the clip that "Save video" saves into a slow folder begins: the
// encoding has handed the clip over, and the save would begin after the close. It never
// begins: the app ends as promptly as at any other moment, with 0, and the folder holds
// neither the clip nor a part of it. The UI thread is held from the clip's last write, so
// the close comes before its next step on a loaded machine too; an attempt whose close came
// before the clip was handed over or once the copy was under way is made again.
TEST_F(SlowFolderCloseEndToEndTest, SigtermAsTheSaveOfTheClipBegins_SavesNothing)
{
    if (!HeldUiThread::Allowed())
        GTEST_SKIP() << "this machine lets no program be traced (ptrace), which the aim needs";
    Landing landing = Landing::BeforeTheClip;
    for (int i = 0; i < Attempts && (landing == Landing::BeforeTheClip || landing == Landing::MidCopy); ++i)
        landing = SaveAndEndAsTheSaveBegins();
    if (landing != Landing::Failed)
        EXPECT_EQ(landing, Landing::AsTheSaveBegins) << "in " << Attempts << " attempts no close came between the encoding's end "
                                                     << "and the copy's start";
}
