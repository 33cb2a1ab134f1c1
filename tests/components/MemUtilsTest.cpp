/*
 * Checks the Libvpx memory probe against fake proc and cgroup trees written into temporary
 * folders. The probe reports the requested amount capped by both MemAvailable and the cgroup's
 * remaining headroom. It falls back to the request when the figures cannot be read. The component,
 * activated by name, is also checked against the real machine.
 */
#include "components/Libvpx/IMemUtils.h"
#include "components/Libvpx/internal/MemUtils.h"
#include "runtime/Exceptions.h"
#include "runtime/activation/Activator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Parent folders are created first because std::ofstream does not create missing directories.
void Write(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

constexpr int64_t MiB = 1024 * 1024;

} // namespace

TEST(MemUtils, ReportsTheRequestUpToWhatTheKernelCanGive)
{
    // Given a machine with 300 MiB available and, in some cases, a cgroup limit
    struct Case {
        const char* what;
        std::string cgroupLimit; // empty: no cgroup files
        int64_t requested, expected;
    };
    // MemAvailable 307200 kB is 300 MiB, and memory.current is always 100 MiB. A 250 MiB limit
    // therefore leaves 250 − 100 = 150 MiB. A 50 MiB limit is already exceeded and yields 0, not a
    // negative figure. The limit "max" means no cgroup cap, so only meminfo counts.
    const std::vector<Case> cases{
        {"request below what is free", "", 200 * MiB, 200 * MiB},
        {"request above what is free", "", 500 * MiB, 300 * MiB},
        {"nothing requested", "", 0, 0},
        {"cgroup without a limit", "max", 500 * MiB, 300 * MiB},
        {"cgroup headroom below what is free", std::to_string(250 * MiB), 500 * MiB, 150 * MiB},
        {"cgroup already over its limit", std::to_string(50 * MiB), 500 * MiB, 0},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const std::filesystem::path root = folder.path().toStdString();
        Write(root / "proc/meminfo", "MemTotal:       16000000 kB\nMemFree:          100000 kB\nMemAvailable:     307200 kB\n");
        if (!c.cgroupLimit.empty()) {
            // In the cgroup v2 format "0::/path", the path selects the folder under the cgroup
            // root that holds memory.max and memory.current.
            Write(root / "proc/self/cgroup", "0::/app.slice/mimblet\n");
            Write(root / "cgroup/app.slice/mimblet/memory.max", c.cgroupLimit + "\n");
            Write(root / "cgroup/app.slice/mimblet/memory.current", std::to_string(100 * MiB) + "\n");
        }
        // When the probe is asked, then it gives the request capped by what can be had
        Libvpx::MemUtils probe(root / "proc", root / "cgroup");
        EXPECT_EQ(probe.AvailableMemory(c.requested), c.expected) << c.what;
    }
}

TEST(MemUtils, UnreadableFiguresReportTheRequest)
{
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    // Without a MemAvailable line there is no figure to cap by, so the full 500 MiB request comes
    // back unchanged.
    Write(root / "proc/meminfo", "MemTotal: 1000 kB\n");
    EXPECT_EQ(Libvpx::MemUtils(root / "proc", root / "cgroup").AvailableMemory(500 * MiB), 500 * MiB);
}

TEST(MemUtils, ComponentAnswersOnThisMachine)
{
    auto probe = Runtime::Activator::Current().Activate<Libvpx::IMemUtils>("Libvpx.MemUtils");
    // On the real machine a 1 KiB request fits as asked, INT64_MAX is cut to a positive amount,
    // and a negative request throws.
    EXPECT_EQ(probe->AvailableMemory(1024), 1024);
    const int64_t all = probe->AvailableMemory(INT64_MAX);
    EXPECT_GT(all, 0);
    EXPECT_LT(all, INT64_MAX);
    EXPECT_THROW(probe->AvailableMemory(-1), Runtime::ArgumentOutOfRangeException);
}
