// The real program on data that goes wrong under it: a settings store damaged before the
// start, a disk that fills while the app runs, and a run that ends on a fatal signal.
// Each fault is planted as a user's machine would have it, and the test watches what the
// user sees (the window's pixels) and what is left on disk.

#include "tests/e2e/AppFixture.h"

#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/settings/SettingsStore.h"

#include <QDirIterator>
#include <QFile>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <random>

namespace {

using namespace E2E;

std::string ReadBytes(const QString& file)
{
    std::ifstream in(file.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const QString& file, const std::string& bytes)
{
    std::ofstream(file.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
}

// A memory file system of its own under a folder, for as long as it lives (root only).
class SmallDisk {
public:
    SmallDisk(const QString& folder, const QString& size) : m_folder(folder)
    {
        m_mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=" + size + ",mode=0700", "tmpfs", folder}) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute("umount", {"-l", m_folder});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }

    // Writes a file of zeros until the disk has no room left.
    void Fill() const
    {
        std::ofstream filler((m_folder + "/.filler").toStdString(), std::ios::binary);
        const std::string block(1 << 16, '\0');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    void Free() const { QFile::remove(m_folder + "/.filler"); }

private:
    QString m_folder;
    bool m_mounted = false;
};

class AppDataFaultsEndToEndTest : public AppEndToEndTest {
protected:
    static QString Data() { return Root->path() + "/data"; }
    static QString SettingsFile() { return Data() + "/settings.db"; }

    // Moves the data folder, with what an earlier run stored, onto a small disk of its own;
    // none when no memory file system can be mounted here.
    static std::unique_ptr<SmallDisk> DataOnASmallDisk()
    {
        QTemporaryDir saved;
        EXPECT_EQ(QProcess::execute("cp", {"-a", Data() + "/.", saved.path()}), 0);
        auto disk = std::make_unique<SmallDisk>(Data(), "24m");
        if (!disk->Mounted())
            return nullptr;
        EXPECT_EQ(QProcess::execute("cp", {"-a", saved.path() + "/.", Data()}), 0);
        return disk;
    }

    // The damaged copies a start has put beside the store.
    static QStringList DamagedCopies()
    {
        return QDir(Data()).entryList({"settings-damaged-*.db"}, QDir::Files, QDir::Name);
    }

    // Starts the app and waits until its window shows.
    void StartAndWaitForWindow()
    {
        App = Start();
        unsigned long window = 0;
        ASSERT_TRUE(WaitFor([&] { return (window = FindWindow()) != 0; }, 15s)) << "no window appeared";
        Area = Geometry(window);
    }
    bool DialogShows() const { return DialogShare(TheDisplay->Grab(Area)) > 0.03; }
    void PressEscape() { RunTool("xdotool", {"windowfocus", "--sync", QString::number(FindWindow()), "key", "Escape"}); }
    // The food button's count: the middle of its badge, white digits on the badge's colour,
    // clear of the badge's rim (round which the open tray shows).
    QImage FoodCount() const
    {
        const QPoint from = ButtonPoint(Area.size(), 292, 419), to = ButtonPoint(Area.size(), 310, 431);
        return TheDisplay->Grab(QRect(Area.topLeft() + from, Area.topLeft() + to));
    }
    // Lines of the program's own output (stderr and stdout) so far.
    std::string Output()
    {
        m_output += App->readAll().toStdString();
        return m_output;
    }

    std::string m_output;
};

// A store an earlier run left and damage as a disk or a crash leaves it: cut short, bytes
// overwritten, emptied. Each start goes on afresh, keeps the damaged file beside the new
// one byte for byte, and says so on screen.
TEST_F(AppDataFaultsEndToEndTest, DamagedStore_StartsAfreshKeepsTheCopyAndTellsTheUser)
{
    std::string healthy;
    {
        QTemporaryDir seed;
        const QString file = seed.path() + "/settings.db";
        {
            auto values = Runtime::SettingsStore::Open(file.toStdString())->LocalSettings().Values();
            for (int i = 0; i < 40; ++i)
                values.Insert("earlier " + std::to_string(i), std::string(100, 'e'));
        }
        healthy = ReadBytes(file);   // closed: its log is in the file
    }
    ASSERT_GT(healthy.size(), 6000u);
    std::string garbage(healthy.size(), '\0');
    std::mt19937 random(11);
    for (char& c : garbage)
        c = static_cast<char>(random());
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"truncated", healthy.substr(0, 6000)}, {"random bytes", garbage}, {"empty", {}}};

    // The suite's store (its start-up questions answered) comes back at the end.
    Runtime::SettingsStore::Open(SettingsFile().toStdString());   // closed at once: the file holds its log
    const std::string suiteStore = ReadBytes(SettingsFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = DamagedCopies();
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(SettingsFile() + suffix);
        WriteBytes(SettingsFile(), c.bytes);
        QFile::remove(Data() + "/LocalState/VxNativeLog.txt");

        StartAndWaitForWindow();
        EXPECT_TRUE(WaitFor([&] { return DialogShows(); }, 20s)) << Log();
        SaveScreenshot(TheDisplay->Grab(Area), std::string("e2e_damaged_store_") + c.name);
        EXPECT_NE(Log().find("The saved data was damaged"), std::string::npos) << Log();
        EXPECT_EQ(Output().find("cannot be written"), std::string::npos) << Output();

        const QStringList after = DamagedCopies();
        ASSERT_EQ(after.size(), before.size() + 1) << after.join(", ").toStdString();
        QString copy;
        for (const QString& name : after)
            if (!before.contains(name))
                copy = Data() + "/" + name;
        EXPECT_EQ(ReadBytes(copy), c.bytes);
        EXPECT_NE(Log().find(copy.toStdString()), std::string::npos) << "the notice names where the copy is";

        // The app closes cleanly with the notice open.
        CloseCleanly();
    }
    for (const QString& name : DamagedCopies())
        QFile::remove(Data() + "/" + name);
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(SettingsFile() + suffix);
    WriteBytes(SettingsFile(), suiteStore);
}

// The disk fills while the app runs: the food eaten then cannot be stored. The count on
// screen stays what is stored, and the user is told once that progress is not saved.
TEST_F(AppDataFaultsEndToEndTest, DiskFillsWhileRunning_CountStaysAsStoredAndTheUserIsToldOnce)
{
    const auto disk = DataOnASmallDisk();
    if (!disk)
        GTEST_SKIP() << "no memory file system can be mounted here";

    QFile::remove(Data() + "/LocalState/VxNativeLog.txt");
    StartAndWaitForCharacter(0);
    ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()).value_or(0) > 1; }, 20s)) << Log();
    // The start's credits are stored and its pop-ups asked for by then.
    ASSERT_TRUE(WaitFor(RewardsSettled, 20s)) << Log();
    const int stored = *LastFoodBalance(Log());
    const QImage countBefore = FoodCount();
    SaveScreenshot(countBefore, "e2e_disk_full_count_before");
    ASSERT_GT(DialogShare(countBefore), 0.05) << "no white digits where the food button shows its count";

    disk->Fill();
    Feed();
    ASSERT_TRUE(WaitFor([&] { return Output().find("Progress cannot be saved") != std::string::npos; }, 10s)) << Output();
    // The notice's body covers most of the window (the food tray alone a little of it).
    EXPECT_TRUE(WaitFor([&] { return DialogShare(TheDisplay->Grab(Area)) > 0.3; }, 10s)) << "no notice on screen";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_disk_full_notice");
    PressEscape();
    ASSERT_TRUE(WaitFor([&] { return !DialogShows(); }, 5s));

    // Once the food is eaten the food button shows again, with the count as it was: the same
    // digits to the pixel (the log, on the full disk, cannot say what it shows).
    EXPECT_TRUE(WaitFor([&] { return FoodCount() == countBefore; }, 20s)) << "the food button shows another count";
    SaveScreenshot(FoodCount(), "e2e_disk_full_count");
    // Another food, still on the full disk (the tray stays open through the eating; beside
    // the last click, which xdotool's synchronous move needs): no second notice. The store's
    // refusal of that food raises any notice before the food's own warning.
    Click(Area.topLeft() + ButtonPoint(Area.size(), 284, 396));
    ASSERT_TRUE(WaitFor([&] { return Count(Output(), "The food eaten cannot be stored") == 2; }, 10s)) << Output();
    EXPECT_EQ(Count(Output(), "Progress cannot be saved"), 1u) << Output();

    // Space again: the app closes cleanly, and the next start finds the count it showed.
    disk->Free();
    TheDisplay->RequestClose(FindWindow());
    ASSERT_TRUE(App->waitForFinished(15000));
    ExpectCleanExit(*App, Output());
    QFile::remove(Data() + "/LocalState/VxNativeLog.txt");
    StartAndWaitForCharacter(0);
    EXPECT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == stored; }, 20s)) << Log();
    CloseCleanly();
}

// A damaged store on a disk that fills as the start goes on: the start asks the age gate
// and the child-mode question again, and neither answer can be stored. The app goes on to
// the character and tells the user once that progress is not saved.
TEST_F(AppDataFaultsEndToEndTest, StartQuestionsAnsweredOnAFullDisk_TheAppGoesOnAndTellsTheUserOnce)
{
    const auto disk = DataOnASmallDisk();
    if (!disk)
        GTEST_SKIP() << "no memory file system can be mounted here";
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(SettingsFile() + suffix);
    WriteBytes(SettingsFile(), std::string(8192, 'x'));   // not a database: the answers are gone

    StartAndWaitForWindow();
    ASSERT_TRUE(WaitFor([&] { return Log().find("The saved data was damaged") != std::string::npos; }, 20s)) << Log();
    ASSERT_TRUE(WaitFor([&] { return DialogShows(); }, 10s));
    disk->Fill();   // from here the log file cannot grow either: the program's output tells

    // Back keys close what the start shows, one by one: the notice of the damaged store, the
    // age gate (unanswered: its answer is stored all the same), the notice that progress is
    // not saved and the child-mode question.
    const auto closeUntil = [&](const std::string& line) {
        return WaitFor([&] {
            if (Output().find(line) != std::string::npos)
                return true;
            PressEscape();
            Pause(700ms);
            return false;
        }, 30s);
    };
    const std::string ageGateNotSaved =
        "The setting '" + std::string(Veltrix::XAML::AgeGateControl::SettingKey) + "' is not saved";
    ASSERT_TRUE(closeUntil(ageGateNotSaved)) << Output();
    ASSERT_TRUE(WaitFor([&] { return Output().find("Progress cannot be saved") != std::string::npos; }, 10s)) << Output();
    EXPECT_TRUE(WaitFor([&] { return DialogShows(); }, 10s)) << "no notice on screen";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_disk_full_age_gate_notice");
    EXPECT_TRUE(closeUntil("The setting 'didShowChildMode' is not saved")) << Output();
    EXPECT_TRUE(WaitFor([&] {
        if (!DialogShows())
            return true;
        PressEscape();
        Pause(700ms);
        return false;
    }, 10s));
    EXPECT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000; }, 10s)) << "the character is not drawn";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_disk_full_after_the_start");
    EXPECT_EQ(App->state(), QProcess::Running) << Output();
    EXPECT_EQ(Count(Output(), "Progress cannot be saved"), 1u) << Output();

    disk->Free();
    TheDisplay->RequestClose(FindWindow());
    ASSERT_TRUE(App->waitForFinished(15000));
    EXPECT_EQ(App->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(App->exitCode(), 0) << Output();
}

// A run ends on SIGSEGV: the next start leaves the crash log with that run's log and how
// it ended, and the crash's summary in the settings.
TEST_F(AppDataFaultsEndToEndTest, FatalSignal_TheNextStartHasTheCrashLogAndTheSummary)
{
    const QString crashLog = Data() + "/LocalState/crash_log.txt";
    QFile::remove(Data() + "/LocalState/VxNativeLog.txt");
    StartAndWaitForCharacter(0);
    QFile::remove(crashLog);   // what an earlier test's end may have left
    ASSERT_EQ(::kill(static_cast<pid_t>(App->processId()), SIGSEGV), 0);
    ASSERT_TRUE(App->waitForFinished(15000));
    EXPECT_EQ(App->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(crashLog));

    StartAndWaitForCharacter(0);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(crashLog); }, 5s));
    const std::string report = ReadBytes(crashLog);
    EXPECT_NE(report.find("The main page is loaded"), std::string::npos) << "the crashed run's log";
    EXPECT_NE(report.find("Fatal signal 11 (Segmentation fault)"), std::string::npos) << report;
    CloseCleanly();
    EXPECT_TRUE(Stored<bool>("applicationCrashed", false));
    const std::string summary = Stored<std::string>("lastExceptionInfo", "");
    EXPECT_TRUE(summary.starts_with("Fatal signal 11 (Segmentation fault)\nat ")) << summary;

    // Closed cleanly: the start after that reports nothing more (a start reports the run
    // before it before its page loads).
    QFile::remove(crashLog);
    StartAndWaitForCharacter(0);
    CloseCleanly();
    EXPECT_FALSE(QFile::exists(crashLog));
}

// The session asks the app to end (a logout's SIGTERM, a terminal's SIGHUP or Ctrl+C): it
// closes as through its close button, and the next start finds no crash to report.
TEST_F(AppDataFaultsEndToEndTest, EndRequestSignals_CloseTheAppAsItsCloseButtonDoes)
{
    const QString crashLog = Data() + "/LocalState/crash_log.txt";
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        StartAndWaitForCharacter(0);
        QFile::remove(crashLog);   // what an earlier test's end may have left
        ASSERT_EQ(::kill(static_cast<pid_t>(App->processId()), signal), 0);
        ASSERT_TRUE(App->waitForFinished(15000));
        ExpectCleanExit(*App, Output());
        EXPECT_NE(Log().find("The window closes"), std::string::npos) << Log();
    }
    StartAndWaitForCharacter(0);
    EXPECT_FALSE(QFile::exists(crashLog));
    CloseCleanly();
}

} // namespace
