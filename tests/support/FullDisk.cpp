#include "tests/support/FullDisk.h"

#include "tests/support/EndsWithTestProgram.h"

#include <string>

namespace TestSupport {

namespace {

// Mounts, fills the disk beside a file of the room's size, frees the room, says so, and
// then holds the mount until its input ends. $0 is the folder, $1 the room and $2 the
// disk's size in bytes.
constexpr const char* MountAndFill = R"(
mount -t tmpfs -o "size=$2" tmpfs "$0" || exit 1
head -c "$1" /dev/zero > "$0/.room"
cat /dev/zero > "$0/.filler" 2>/dev/null
rm -f "$0/.room"
echo mounted
exec cat
)";

constexpr int HelperWaitMs = 10000;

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
    m_helper->start("unshare", {"-rm", "sh", "-c", MountAndFill, QString::fromStdString(folder.string()),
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

std::filesystem::path FullDisk::Folder() const
{
    return std::filesystem::path("/proc") / std::to_string(m_helper->processId()) / "root" / m_folder.relative_path();
}

} // namespace TestSupport
