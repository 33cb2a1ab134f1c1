#include "tests/support/FullDisk.h"

#include "tests/support/EndsWithTestProgram.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

namespace {

// Mounts and fills the disk beside a file of the room's size, then frees the room. $0 is
// the folder, $1 the room and $2 the disk's size in bytes.
constexpr const char* MountAndFill = R"(
mount -t tmpfs -o "size=$2" tmpfs "$0" || exit 1
head -c "$1" /dev/zero > "$0/.room"
cat /dev/zero > "$0/.filler" 2>/dev/null
rm -f "$0/.room"
)";
// ... then says so and holds the mount until its input ends.
constexpr const char* AndHold = "echo mounted\nexec cat\n";
// ... then runs the program and the arguments that follow the three in the mount namespace.
constexpr const char* AndRun = "shift 2\nexec \"$@\"\n";

constexpr int HelperWaitMs = 10000;
// A sanitized UI test's whole run, start and end included, on a loaded machine.
constexpr int ChildRunMs = 180000;
constexpr const char* FolderVariable = "MIMBLET_FULL_DISK_FOLDER";

} // namespace

bool FullDisk::CanMount()
{
    QProcess probe;
    probe.start("unshare", {"-rm", "true"});
    return probe.waitForFinished(HelperWaitMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

FullDisk::FullDisk(const std::filesystem::path& folder, std::size_t roomBytes) : m_folder(folder)
{
    EndWithTestProgram(*m_helper);
    m_helper->start("unshare", {"-rm", "sh", "-c", QString(MountAndFill) + AndHold, QString::fromStdString(folder.string()),
                                QString::number(roomBytes), QString::number(DiskBytes)});
    if (!m_helper->waitForStarted(HelperWaitMs))
        return;
    while (!m_mounted && m_helper->waitForReadyRead(HelperWaitMs))
        m_mounted = m_helper->readAllStandardOutput().contains("mounted");
}

FullDisk::~FullDisk()
{
    m_helper->closeWriteChannel();
    if (!m_helper->waitForFinished(HelperWaitMs)) {
        m_helper->kill();
        m_helper->waitForFinished(HelperWaitMs);
    }
}

void FullDisk::RunThisTest(const std::filesystem::path& folder, std::size_t roomBytes)
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(test);
    QProcess child;
    EndWithTestProgram(child);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(FolderVariable, QString::fromStdString(folder.string()));
    // The child runs its one test whichever shard of the suite this process is.
    for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(sharding);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    child.start("unshare", {"-rm", "sh", "-c", QString(MountAndFill) + AndRun, QString::fromStdString(folder.string()), QString::number(roomBytes),
                            QString::number(DiskBytes), QCoreApplication::applicationFilePath(), filter});
    const bool finished = child.waitForFinished(ChildRunMs);
    if (!finished)
        child.kill();
    child.waitForFinished(HelperWaitMs);
    const QByteArray output = child.readAll();
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the run on the full disk failed (exit code " << child.exitCode() << "):\n"
        << output.toStdString();
}

std::optional<std::filesystem::path> FullDisk::FolderOfThisRun()
{
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty())
        return std::nullopt;
    return std::filesystem::path(folder.toStdString());
}

std::optional<std::filesystem::path> FullDisk::FolderOrRunThisTest(const std::filesystem::path& mountPoint)
{
    if (auto folder = FolderOfThisRun())
        return folder;
    if (!CanMount()) {
        // GTEST_SKIP returns from the function it is in, which must return nothing.
        [] { GTEST_SKIP() << "no private mount namespace here"; }();
        return std::nullopt;
    }
    std::filesystem::create_directory(mountPoint);
    RunThisTest(mountPoint);
    return std::nullopt;
}

std::filesystem::path FullDisk::Folder() const
{
    return std::filesystem::path("/proc") / std::to_string(m_helper->processId()) / "root" / m_folder.relative_path();
}

} // namespace TestSupport
