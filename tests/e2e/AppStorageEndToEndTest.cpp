// The real program started on a data folder it cannot write: it ends at once with a
// message instead of hanging without a window.

#include "runtime/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace E2E {
namespace {

using namespace std::chrono_literals;

// The whole start, message and exit included, takes well under two seconds; on a machine
// loaded several times over, loading the program's libraries alone takes most of that,
// so the test allows more. A start that hangs fails either way.
constexpr auto ExitLimit = 5s;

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

// Runs the program with `dataFolder` as its data folder; read-only through a bind mount
// in a private mount namespace when `readOnlyMount`.
Outcome StartProgram(const QTemporaryDir& root, const QString& dataFolder, bool readOnlyMount)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(root.path() + "/runtime");
    QFile::setPermissions(root.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("MIMBLET_DATA_DIR", dataFolder);
    env.insert("XDG_RUNTIME_DIR", root.path() + "/runtime");
    env.insert("XDG_CACHE_HOME", root.path() + "/cache");
    env.insert("XDG_CONFIG_HOME", root.path() + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // No notification service: the message goes to stderr alone.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.path() + "/no-bus");
    env.remove("DISPLAY");
    const QString program = QCoreApplication::applicationDirPath() + "/mimblet";

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const auto started = std::chrono::steady_clock::now();
    if (readOnlyMount)
        process.start("unshare", {"-rm", "sh", "-c", R"(mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$1")",
                                  dataFolder, program});
    else
        process.start(program, {});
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
        ExpectMessageAndFailure(StartProgram(root, data, true));
    }
}

TEST(AppStorageEndToEndTest, DataFolderBelowAFile_EndsAtOnceWithAMessage)
{
    QTemporaryDir root;
    std::ofstream(root.filePath("file").toStdString()) << "not a folder";
    ExpectMessageAndFailure(StartProgram(root, root.filePath("file") + "/data", false));
}

} // namespace
} // namespace E2E
