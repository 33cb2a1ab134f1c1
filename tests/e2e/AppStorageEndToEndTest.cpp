// The real program started on a data folder it cannot write: it ends at once with a
// message instead of hanging without a window.

#include "runtime/settings/SettingsStore.h"
#include "tests/support/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace E2E {
namespace {

using namespace std::chrono_literals;

// How long the test waits for the program to end: a start that hangs fails, however
// slowly a sanitized program loads on a loaded machine (the whole start, message and exit
// included, takes well under two seconds unloaded; benchmarks measure that). It stays
// below the bus's own reply timeout (25 s), so a start that waits for a bus that never
// answers still fails.
constexpr auto ExitLimit = 20s;

bool CanMountPrivately()
{
    QProcess probe;
    probe.start("unshare", {"-rm", "true"});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

struct Outcome {
    bool finished = false;
    int exitCode = 0;
    std::string output;
    std::chrono::milliseconds took {};
};

// How the data folder is laid under the program: as it is, read-only, or on a disk of its
// own that is full (a small memory file system holding a copy of `seed` and filled up).
enum class Disk { AsItIs, ReadOnly, Full };

// Runs the program with `dataFolder` as its data folder, laid as `disk` says in a private
// mount namespace, and `busAddress` as its session bus; `arguments` go to a program started
// on the folder as it is.
Outcome StartProgram(const QTemporaryDir& root, const QString& dataFolder, Disk disk, const QString& seed = {},
                     const QString& busAddress = {}, const QStringList& arguments = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(root.path() + "/runtime");
    QFile::setPermissions(root.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("MIMBLET_DATA_DIR", dataFolder);
    env.insert("XDG_RUNTIME_DIR", root.path() + "/runtime");
    env.insert("XDG_CACHE_HOME", root.path() + "/cache");
    env.insert("XDG_CONFIG_HOME", root.path() + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // No notification service unless given one: the message goes to stderr alone.
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress.isEmpty() ? "unix:path=" + root.path() + "/no-bus" : busAddress);
    env.remove("DISPLAY");
    const QString program = QCoreApplication::applicationDirPath() + "/mimblet";

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const auto started = std::chrono::steady_clock::now();
    switch (disk) {
    case Disk::AsItIs:
        process.start(program, arguments);
        break;
    case Disk::ReadOnly:
        process.start("unshare", {"-rm", "sh", "-c", R"(mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$1")",
                                  dataFolder, program});
        break;
    case Disk::Full:
        process.start("unshare", {"-rm", "sh", "-c",
                                  R"(mount -t tmpfs -o size=1m tmpfs "$0" && cp -a "$2/." "$0/" && { cat /dev/zero > "$0/.filler"; exec "$1"; })",
                                  dataFolder, program, seed});
        break;
    }
    Outcome outcome;
    outcome.finished = process.waitForFinished(static_cast<int>(std::chrono::milliseconds(ExitLimit).count()));
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    outcome.exitCode = process.exitCode();
    outcome.output = process.readAll().toStdString();
    return outcome;
}

void ExpectMessageAndFailure(const Outcome& outcome)
{
    EXPECT_TRUE(outcome.finished) << "still running after " << outcome.took.count() << " ms";
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.output.find("cannot be written"), std::string::npos) << outcome.output;
}

TEST(AppStorageEndToEndTest, ReadOnlyDataFolder_EndsAtOnceWithAMessage)
{
    if (!CanMountPrivately())
        GTEST_SKIP() << "no private mount namespace here; the unwritable-path case covers the message";
    for (const bool used : {false, true}) {
        SCOPED_TRACE(used ? "a folder an earlier run filled" : "an empty folder");
        QTemporaryDir root;
        const QString data = root.path() + "/data";
        QDir().mkpath(data);
        if (used) {
            // User-only already, as the app leaves them: only writing can tell.
            for (const char* folder : {"", "/LocalState", "/RoamingState", "/TempState"}) {
                QDir().mkpath(data + folder);
                std::filesystem::permissions((data + folder).toStdString(), std::filesystem::perms::owner_all);
            }
            Runtime::SettingsStore::Open((data + "/settings.db").toStdString());
        }
        ExpectMessageAndFailure(StartProgram(root, data, Disk::ReadOnly));
    }
}

TEST(AppStorageEndToEndTest, DataFolderBelowAFile_EndsAtOnceWithAMessage)
{
    QTemporaryDir root;
    std::ofstream(root.filePath("file").toStdString()) << "not a folder";
    ExpectMessageAndFailure(StartProgram(root, root.filePath("file") + "/data", Disk::AsItIs));
}

// The run that shows why a start ended, started on its own (its parent ends it after a
// moment, which a loaded machine may not even let it reach): with no session bus, what kept
// the notification from showing is one warning in the log's format, not a raw line.
TEST(AppStorageEndToEndTest, StartProblemRunWithoutASessionBus_SaysSoInTheLogsFormat)
{
    QTemporaryDir root;
    const Outcome outcome = StartProgram(root, root.filePath("data"), Disk::AsItIs, {}, {},
                                         {"--show-start-problem", "Mimblet cannot start: a test"});
    EXPECT_TRUE(outcome.finished);
    const auto lines = TestSupport::Lines(outcome.output);
    ASSERT_EQ(lines.size(), 1u) << outcome.output;
    EXPECT_TRUE(lines[0].starts_with("WARN ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("-- #Toast -- Toast not shown: no session bus")) << lines[0];
}

// A folder an earlier run left (its settings store open, as the app leaves it) on a disk
// with no space left: opening it writes nothing, but nothing after could be stored.
TEST(AppStorageEndToEndTest, FullDisk_EndsAtOnceWithAMessage)
{
    if (!CanMountPrivately())
        GTEST_SKIP() << "no private mount namespace here";
    QTemporaryDir root;
    const QString seed = root.path() + "/seed";
    for (const char* folder : {"", "/LocalState", "/RoamingState", "/TempState"}) {
        QDir().mkpath(seed + folder);
        std::filesystem::permissions((seed + folder).toStdString(), std::filesystem::perms::owner_all);
    }
    const auto store = Runtime::SettingsStore::Open((seed + "/settings.db").toStdString());
    store->LocalSettings().Values().Insert("played", Runtime::SettingValue(std::int32_t {1}));
    const QString data = root.path() + "/data";
    QDir().mkpath(data);
    ExpectMessageAndFailure(StartProgram(root, data, Disk::Full, seed));
}

// A session bus that takes the connection and never answers (its daemon hangs): the
// desktop notification is given up, the start still ends at once.
TEST(AppStorageEndToEndTest, SessionBusThatNeverAnswers_TheStartStillEndsAtOnce)
{
    QTemporaryDir root;
    const std::string socketPath = root.filePath("silent-bus").toStdString();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0); // connections wait in the queue, never accepted

    std::ofstream(root.filePath("file").toStdString()) << "not a folder";
    const Outcome outcome = StartProgram(root, root.filePath("file") + "/data", Disk::AsItIs, {},
                                         "unix:path=" + QString::fromStdString(socketPath));
    ::close(listener);
    ExpectMessageAndFailure(outcome);
}

} // namespace
} // namespace E2E
