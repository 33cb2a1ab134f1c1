#pragma once

// The end-to-end fixture: the real program on the private X display with a private
// PulseAudio daemon and a fake back end shared by a suite's tests, a data folder made
// afresh for each test, and the helpers that drive and watch it.

#include "Parlora/Veltrix/XAML/AgeGateControl.h"
#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/settings/SettingsStore.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/support/EndsWithTestProgram.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/SanitizerOptions.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern E2E::VirtualDisplay* TheDisplay;

namespace E2E {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Where the game page shows its 320 x 480 scene in a window (game/MainPage.cpp and
// ApplicationHelper's fitting): the page's root takes the scene's shape at the window's
// height, centred; in a window a little narrower than that the scene is cropped at both
// sides, and in one narrower by more than a tenth the root is fitted to the window's width
// instead, with bands above and below. The button layer spans the part of the scene shown.
struct SceneLayout {
    QRectF shown;        // the root: the part of the scene the window shows
    double scale = 1;    // window pixels a scene unit
    double crop = 0;     // window pixels of the scene cut off at each side
};
inline SceneLayout SceneLayoutIn(QSize window)
{
    const double width = window.width(), height = window.height();
    double shownWidth = std::min(width, height * 2.0 / 3.0), shownHeight = height;
    if (height * 2.0 / 3.0 > width * 1.1) {
        shownWidth = width;
        shownHeight = width * 1.5;
    }
    const double scale = shownHeight / 480.0;
    return {QRectF((width - shownWidth) / 2.0, (height - shownHeight) / 2.0, shownWidth, shownHeight), scale,
            std::max(0.0, (320.0 * scale - shownWidth) / 2.0)};
}

// A point of the scene itself (the character) in a window of that size.
inline QPoint ScenePoint(QSize window, double sceneX, double sceneY)
{
    const SceneLayout layout = SceneLayoutIn(window);
    return QPoint(static_cast<int>(layout.shown.left() - layout.crop + sceneX * layout.scale),
                  static_cast<int>(layout.shown.top() + sceneY * layout.scale));
}

// A point of the button layer, given where it is in the whole scene: the buttons keep to the
// part of the scene shown, those of its left half as far from that part's left edge as in
// the whole scene, those of its right half as far from its right edge.
inline QPoint ButtonPoint(QSize window, double sceneX, double sceneY)
{
    const SceneLayout layout = SceneLayoutIn(window);
    const double x = sceneX < 160 ? layout.shown.left() + sceneX * layout.scale : layout.shown.right() - (320 - sceneX) * layout.scale;
    return QPoint(static_cast<int>(x), static_cast<int>(layout.shown.top() + sceneY * layout.scale));
}

// Pixels of the character's fur colour (within a tolerance).
inline int FurPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - 246) < 40 && std::abs(c.green() - 163) < 40 && std::abs(c.blue() - 76) < 45)
                ++count;
        }
    return count;
}

// The share of the picture in the colour of the app's dialog and pop-up bodies (near white).
inline double DialogShare(const QImage& image)
{
    int light = 0, total = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2, ++total) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
                ++light;
        }
    return total ? double(light) / total : 0;
}

// The share of pixels (sampled) that differ clearly between two pictures of one size.
inline double ChangedShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    int changed = 0, total = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2, ++total) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++changed;
        }
    return total ? double(changed) / total : 0;
}

// The box round the pixels of the frame the app draws round the button that has the
// keyboard's focus, or an empty one when no frame shows.
inline QRect FocusFrame(const QImage& image)
{
    const auto frameColour = [](QColor c) {
        return std::abs(c.red() - 30) < 30 && std::abs(c.green() - 111) < 30 && std::abs(c.blue() - 217) < 30;
    };
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (frameColour(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A pixel of the sharing list's green buttons, undimmed.
inline bool ButtonGreen(QColor c) { return c.green() > 150 && c.green() > c.red() + 50 && c.green() > c.blue() + 50; }

// Points on the bands of button colour down a line left of the picture's middle (clear of
// the centred labels), top to bottom: the sharing list's buttons in their order.
inline std::vector<QPoint> ButtonsDownTheMiddle(const QImage& image)
{
    std::vector<QPoint> middles;
    const int x = image.width() / 2 - 120;
    int start = -1;
    for (int y = 0; y <= image.height(); ++y) {
        const bool green = y < image.height() && ButtonGreen(image.pixelColor(x, y));
        if (green && start < 0)
            start = y;
        if (!green && start >= 0) {
            if (y - start >= 20)
                middles.emplace_back(x, (start + y) / 2);
            start = -1;
        }
    }
    return middles;
}

// The food button's middle (at scene height `sceneY`) in a window of `size`.
inline QPoint FoodButtonMiddle(QSize size, double sceneY = 449) { return ButtonPoint(size, 289, sceneY); }

// Whether two colours match but for what scaling and blending change.
inline bool Alike(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) < 16;
}

// The sharing list's three buttons as they rest, from a picture that shows the list at
// full strength (each band's middle in the buttons' own green), else none. Mid-fade the
// picture under the list tints them and their bands' edges, and so their middles, lie a
// dozen pixels off; a loaded app may leave such a frame on the screen for a while.
inline std::vector<QPoint> ListAtRest(const QImage& image)
{
    static const QColor listButtonGreen{112, 191, 112};
    const auto bands = ButtonsDownTheMiddle(image);
    const bool resting = bands.size() == 3 && std::all_of(bands.begin(), bands.end(), [&](QPoint band) {
        return Alike(image.pixelColor(band), listButtonGreen);
    });
    return resting ? bands : std::vector<QPoint>{};
}

// The share sheet's body colour, between its buttons.
inline const QColor SheetBody{255, 251, 244};

// The share sheet's three buttons, from a picture that shows the sheet at full strength
// (its body's own colour between the buttons), else none. Mid-fade the dimmed list shows
// through it, and the two sets of buttons blend into bands that are neither's.
inline std::vector<QPoint> SheetAtRest(const QImage& image)
{
    const auto bands = ButtonsDownTheMiddle(image);
    if (bands.size() != 3)
        return {};
    for (std::size_t i = 0; i + 1 < bands.size(); ++i)
        if (!Alike(image.pixelColor((bands[i] + bands[i + 1]) / 2), SheetBody))
            return {};
    return bands;
}

// The food button's bowl, as drawn, and under the food offer's shade.
inline const QColor Bowl{92, 160, 226}, ShadedBowl{37, 64, 90};

// Whether `area` (the window) shows the food button's bowl where the page puts it for the
// window's size: the page is laid out for that size, and takes clicks there.
inline bool FoodButtonShown(const QRect& area, QColor bowl = Bowl)
{
    return Alike(TheDisplay->Grab(area).pixelColor(FoodButtonMiddle(area.size())), bowl);
}

// Whether the food tray is open: its first food, the watermelon's red, shows above the button.
inline bool TrayShown(const QRect& area)
{
    return Alike(TheDisplay->Grab(area).pixelColor(FoodButtonMiddle(area.size(), 400)), QColor(240, 84, 96));
}

inline std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput().toStdString();
}

inline void Pause(std::chrono::milliseconds duration)
{
    const auto until = Clock::now() + duration;
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// How many times `part` stands in `text`.
inline std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Polls until `done` holds; false after `timeout`.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        if (done())
            return true;
        Pause(50ms);
    }
    return done();
}

class AppEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Root = std::make_unique<QTemporaryDir>();
        Daemon = std::make_unique<TestSupport::PulseAudioDaemon>();
        // The back end's grid gives the new player's six foods.
        Server = std::make_unique<TestSupport::FakeBackEnd>();
        const std::string grid = R"({"storeInventory": {"balanceAndStock": {"gcBalance": 6}}})";
        Server->On("POST", TestSupport::GridPath).Reply(TestSupport::FakeReply(200, grid, "application/json"));
        Server->On("POST", TestSupport::EventsPath).Reply(TestSupport::FakeReply(200));
    }
    static void TearDownTestSuite()
    {
        LeaksChecked = true;
        Daemon.reset();
        Server.reset();
        Root.reset();
    }
    // Each test starts the app on a data folder of its own: what a test needs from an
    // earlier start, it makes itself, so the tests pass in any order.
    void SetUp() override { FreshDataFolder(); }
    static void FreshDataFolder()
    {
        for (const char* folder : {"/data", "/runtime", "/cache", "/config"})
            QDir(Root->path() + folder).removeRecursively();
        // The age gate and the child-mode question were answered on an earlier start (their
        // own tests drive them): the start-up road goes straight to the character.
        QDir().mkpath(Root->path() + "/data");
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open((Root->path() + "/data/settings.db").toStdString()));
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int32_t>(Veltrix::XAML::AgeGateControl::SettingKey, -1)
            .SetValue(static_cast<std::int32_t>(Veltrix::XAML::AgeGateResult::Passed));
        Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool>("didShowChildMode", false).SetValue(true);
        Runtime::SettingsStore::SetCurrent(nullptr);
    }
    // A data folder as a new install has it: nothing answered yet, so the start shows the
    // age gate.
    static void StartAfresh()
    {
        QDir(Root->path() + "/data").removeRecursively();
        QDir().mkpath(Root->path() + "/data");
    }
    void TearDown() override
    {
        if (App && App->state() != QProcess::NotRunning) {
            App->kill();
            App->waitForFinished(5000);
        }
        App.reset();
    }

    static QProcessEnvironment Environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString root = Root->path();
        QDir().mkpath(root + "/runtime");
        QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("MIMBLET_DATA_DIR", root + "/data");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        // The desktop's settings, among them the user folders, come from the test's own.
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("DISPLAY", QString::fromStdString(TheDisplay->Name()));
        env.insert("PULSE_SERVER", QString::fromStdString(Daemon->ServerAddress()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_QUICK_BACKEND", "software");
        env.insert("ALSOFT_DRIVERS", "pulse");
        env.insert("MIMBLET_LOG_LEVEL", "info");
        // A suite without the fake back end runs the app as installed: no server at all.
        if (Server)
            env.insert("MIMBLET_SERVER_URL", QString::fromStdString(Server->BaseUrl()));
        env.insert("MIMBLET_EVENT_SIGNATURE", "dev0signature-0123456789abcdef-0123456");
        // The sanitized app checks for leaks as it ends (game/Program/Main.cpp) and a leak
        // fails ExpectCleanExit with the report, with whole stacks, so that the lines of
        // tests/lsan.supp match; without the check it takes the fast unwinder, whatever the
        // test's own options say (the app's options, tests/sanitizer-options.sh).
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":" + TestSupport::AppAsanOptions(LeaksChecked));
        return env;
    }
    static QString Program() { return QCoreApplication::applicationDirPath() + "/mimblet"; }
    // Makes `folder` the desktop's Videos folder, in the user folders file of the test's own
    // settings (XDG_CONFIG_HOME); false when the file cannot be written.
    [[nodiscard]] static bool UseVideosFolder(const QString& folder)
    {
        QDir().mkpath(Root->path() + "/config");
        QFile dirs(Root->path() + "/config/user-dirs.dirs");
        if (!dirs.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        dirs.write(QString("XDG_VIDEOS_DIR=\"%1\"\n").arg(folder).toUtf8());
        return true;
    }

    // `through` runs the program through another (e.g. {"unshare", "-n"}: no network).
    static std::unique_ptr<QProcess> Start(const QStringList& arguments = {}, QStringList through = {},
                                           const QProcessEnvironment& environment = Environment())
    {
        auto process = std::make_unique<QProcess>();
        TestSupport::EndWithTestProgram(*process);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        if (through.isEmpty()) {
            process->start(Program(), arguments);
        } else {
            const QString runner = through.takeFirst();
            process->start(runner, through << Program() << arguments);
        }
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    // A stored setting (the app is not running, or its writes are all committed).
    template <typename T>
    static T Stored(const char* key, T fallback)
    {
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open((Root->path() + "/data/settings.db").toStdString()));
        const T value = Veltrix::WinUtils::Storage::IsolatedStorageProperty<T>(key, fallback).Value();
        Runtime::SettingsStore::SetCurrent(nullptr);
        return value;
    }

    static std::string Log()
    {
        std::ifstream file((Root->path() + "/data/LocalState/VxNativeLog.txt").toStdString());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The log written since `from` characters.
    static std::string LogSince(std::size_t from)
    {
        const std::string all = Log();
        return from < all.size() ? all.substr(from) : std::string();
    }
    // Whether the log holds `line` (or a part of a line).
    static bool LogHas(const std::string& line) { return Log().find(line) != std::string::npos; }
    // Whether this start has shown every reward it grants: the line comes after their pop-ups.
    static bool RewardsSettled() { return LogHas("The start's rewards are settled"); }
    static std::optional<int> LastFoodBalance(const std::string& log)
    {
        static const std::regex line("Food balance (-?[0-9]+)");
        std::optional<int> last;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
            last = std::stoi((*it)[1].str());
        return last;
    }

    // The visible window titled Mimblet, or 0.
    static unsigned long FindWindow()
    {
        const std::string found = RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Mimblet$"});
        return found.empty() ? 0 : std::stoul(found);
    }
    static QRect Geometry(unsigned long window)
    {
        const std::string shell = RunTool("xdotool", {"getwindowgeometry", "--shell", QString::number(window)});
        return QRect(ShellValue(shell, "X"), ShellValue(shell, "Y"), ShellValue(shell, "WIDTH"), ShellValue(shell, "HEIGHT"));
    }
    // The number that xdotool's --shell output gives `key` ("X=12"), else 0.
    static int ShellValue(const std::string& shell, const char* key)
    {
        std::smatch m;
        const std::regex re("(^|\\n)" + std::string(key) + "=(-?[0-9]+)");
        return std::regex_search(shell, m, re) ? std::stoi(m[2].str()) : 0;
    }
    // Presses a key (xdotool's name: "Escape", "ctrl+q") in the app's window.
    static void PressKey(const char* key, unsigned long window = FindWindow())
    {
        RunTool("xdotool", {"windowfocus", "--sync", QString::number(window), "key", key});
    }
    // Ctrl+Q; the time until the process has ended, or none when it still ran after
    // `limit` (a hang check: the real figure is far below it).
    static std::optional<std::chrono::milliseconds> QuitAndTime(QProcess& app, std::chrono::milliseconds limit)
    {
        const unsigned long window = FindWindow();
        const auto pressed = Clock::now();
        PressKey("ctrl+q", window);
        if (!app.waitForFinished(static_cast<int>(limit.count())))
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed);
    }
    // Whether the app checks for leaks as it ends: the sanitized one, where the suite has
    // it do so.
    static bool AppChecksLeaks()
    {
#if defined(MIMBLET_SANITIZE)
        return LeaksChecked;
#else
        return false;
#endif
    }
    // When the window went, the app logged its last line and the process ended, after the
    // request; none for what had not happened 10 s later.
    struct EndTimes {
        std::optional<std::chrono::milliseconds> windowGone, lastLine, processEnded;
    };
    EndTimes WatchTheEnd(Clock::time_point asked) const
    {
        const auto since = [asked] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked); };
        EndTimes times;
        while (since() < 10s && !(times.windowGone && times.lastLine && times.processEnded)) {
            if (!times.windowGone && FindWindow() == 0)
                times.windowGone = since();
            if (!times.lastLine && LogHas("The app ends ("))
                times.lastLine = since();
            if (!times.processEnded && App->state() == QProcess::NotRunning)
                times.processEnded = since();
            if (!App->waitForFinished(20))
                Pause(20ms);
        }
        return times;
    }
    // The app ended as promptly as a close should: the window gone within a second of the
    // request and the app's last line within 1.5 s. The process is held to that time too,
    // but where the sanitized app checks for leaks as it ends: the check comes after its
    // last line and takes a while of its own. `what` names the request in the figures shown.
    static void ExpectPromptEnd(const EndTimes& end, const std::string& what)
    {
        const auto text = [](const auto& time) { return time ? std::to_string(time->count()) + " ms" : "never"; };
        std::cout << "[ measured ] " << what << ": the window went after " << text(end.windowGone)
                  << ", the app's last line came after " << text(end.lastLine) << ", the process ended after "
                  << text(end.processEnded) << std::endl;
        EXPECT_LE(end.windowGone.value_or(1h), 1000ms) << what << ": the window stayed on screen";
        EXPECT_LE(end.lastLine.value_or(1h), 1500ms) << what << ": the app ended late";
        if (!AppChecksLeaks())
            EXPECT_LE(end.processEnded.value_or(1h), 1500ms) << what << ": the process ended late";
    }
    // The stacks of the running app's threads (gdb's, which needs the right to trace it),
    // or why there are none. The app runs on after.
    static std::string Stacks(const QProcess& app)
    {
        QProcess gdb;
        gdb.setProcessChannelMode(QProcess::MergedChannels);
        gdb.start("gdb", {"-p", QString::number(app.processId()), "-batch", "-ex", "thread apply all bt 30"});
        if (!gdb.waitForStarted(5000))
            return "(no stacks: gdb does not start)";
        if (!gdb.waitForFinished(20000)) {
            gdb.kill();
            gdb.waitForFinished(5000);
        }
        // A gdb ended while attached can leave the app stopped.
        ::kill(static_cast<pid_t>(app.processId()), SIGCONT);
        return gdb.readAll().toStdString();
    }
    // Clicks at `at`. xdotool's synced move waits for the pointer to move, which it never
    // does when it already stands there: the click would come only after the tool is given
    // up on, so a second click on the same spot is a plain click.
    static void Click(QPoint at)
    {
        const std::string pointer = RunTool("xdotool", {"getmouselocation", "--shell"});
        if (QPoint(ShellValue(pointer, "X"), ShellValue(pointer, "Y")) == at)
            RunTool("xdotool", {"click", "1"});
        else
            RunTool("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
    // The app ended by itself with 0. A crash, an error or a leak at its end fails: the
    // sanitized app ends with a non-zero code when the leak checker finds a leak, and the
    // checker's report is in `output` (the app's output).
    static void ExpectCleanExit(const QProcess& app, const std::string& output)
    {
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(app.exitCode(), 0) << output;
    }
    // Closes the window: the app ends with 0 and logged no error. `output`, when given, gets
    // what the program wrote (stderr and stdout).
    void CloseCleanly(std::string* output = nullptr)
    {
        TheDisplay->RequestClose(FindWindow());
        // The sanitized app checks for leaks as it ends, which takes a few seconds of a
        // loaded machine. Past 30 s, what its threads do tells a slow end from a hang; one
        // that still runs a minute later fails with what it said.
        if (!App->waitForFinished(30000)) {
            std::cout << "[ slow ] the app still ran 30 s after its window closed; its threads:\n" << Stacks(*App) << std::endl;
            ASSERT_TRUE(App->waitForFinished(60000))
                << "the app did not end after its window closed\n" << App->readAll().toStdString() << "\n" << Log();
        }
        const std::string written = App->readAll().toStdString();
        ExpectCleanExit(*App, written);
        if (output)
            *output = written;
        const std::string log = Log();
        EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
    }
    // The record button's middle on the screen (the top-left corner of the scene's button row).
    QPoint RecordButton() const { return Area.topLeft() + ButtonPoint(Area.size(), 27, 27); }
    // Opens the food tray and gives the character the first food. The tray opens as the
    // button is pressed, and the display hands the app the second click after the first.
    void Feed()
    {
        Click(Area.topLeft() + FoodButtonMiddle(Area.size()));
        Click(Area.topLeft() + FoodButtonMiddle(Area.size(), 400));
    }
    static void SaveScreenshot(const QImage& image, const std::string& name)
    {
        if (const char* folder = std::getenv("MIMBLET_SCREENSHOT_DIR"))
            image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }

    // Starts the app and waits until its page has loaded (the splash gone).
    unsigned long StartAndWaitForPage(std::size_t logFrom, const QStringList& through = {},
                                      const QProcessEnvironment& environment = Environment())
    {
        App = Start({}, through, environment);
        unsigned long window = 0;
        EXPECT_TRUE(WaitFor([&] { return (window = FindWindow()) != 0; }, 15s)) << "no window appeared";
        EXPECT_TRUE(WaitFor([&] { return LogSince(logFrom).find("The main page is loaded") != std::string::npos; }, 20s))
            << LogSince(logFrom);
        Area = Geometry(window);
        return window;
    }
    // Starts the app and waits until its page has loaded and the character shows.
    unsigned long StartAndWaitForCharacter(std::size_t logFrom, const QStringList& through = {},
                                           const QProcessEnvironment& environment = Environment())
    {
        const unsigned long window = StartAndWaitForPage(logFrom, through, environment);
        EXPECT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 10s)) << "the character is not drawn";
        return window;
    }

    static inline std::unique_ptr<QTemporaryDir> Root;
    static inline std::unique_ptr<TestSupport::PulseAudioDaemon> Daemon;
    static inline std::unique_ptr<TestSupport::FakeBackEnd> Server;
    // Whether the app checks for leaks as it ends (with whole stacks). Off in a suite where
    // a rewarded clip plays through the media back end or the display's OpenGL driver
    // draws: with whole stacks the media back end plays too slowly to be shown, and with
    // the fast unwinder its own blocks (its sound-server probe, the GL driver's) cannot be
    // told from ours. (A recording played back in the sharing list is drawn by the app's
    // own engine, and is checked.) Off (detect_leaks=0),
    // the app also goes without the web engine's leak filter
    // (runtime/webhost/EngineLeakFilter.h), which would slow its every allocation. A suite
    // sets it in its SetUpTestSuite; the fixture's TearDownTestSuite turns it back on.
    static inline bool LeaksChecked = true;
    std::unique_ptr<QProcess> App;
    QRect Area;
};

} // namespace E2E
