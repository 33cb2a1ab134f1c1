/*
 * Checks how the system facts reader parses release, hardware, memory and network files. It is
 * pointed at a temporary folder laid out like the file system root, so each test decides exactly
 * which files exist. FakeRoot writes files under that folder, creating parent folders as needed,
 * and builds a SystemFacts over it. One test instead uses the default constructor to read the real
 * machine.
 */
#include "platform/WinUtils/Device/SystemFacts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Veltrix::WinUtils::Device::SystemFacts;

namespace {

// A folder laid out like "/" with the files a test writes into it.
class FakeRoot {
public:
    std::filesystem::path Path() const { return m_folder.path().toStdString(); }

    FakeRoot& Write(const std::filesystem::path& relative, const std::string& text)
    {
        const auto file = Path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        // Returning the root lets several writes be chained in one statement.
        return *this;
    }

    // A new SystemFacts is built on each call, so files written after an earlier call are seen by
    // the next one.
    SystemFacts Facts() const { return SystemFacts(Path()); }

private:
    // QTemporaryDir creates the folder on construction and removes it on destruction, so each root
    // is cleaned up with its scope.
    QTemporaryDir m_folder;
};

// Column header line of the route table, put before the rows in every route file written below.
constexpr const char* RouteHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

} // namespace

TEST(SystemFacts_OsVersion, ReadsTheLeadingNumericPartsOfVersionId)
{
    struct Case {
        const char* osRelease;
        const char* expected;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n", "12.0"},
        {"NAME=Ubuntu\nVERSION_ID='22.04'\n", "22.4"},
        {"VERSION_ID=3.19.1\n", "3.19.1"},
        {"VERSION_ID=\"1.2.3.4.5\"\n", "1.2.3.4"},
        {"VERSION_ID=\"2024.1-rc2\"\n", "2024.1"},
        {"ID=arch\nBUILD_ID=rolling\n", "0.0"},             // rolling release: no version
        {"VERSION_ID=\"bookworm\"\n", "0.0"},
        {"VERSION_ID_LIKE=7\n", "0.0"},                     // another key that starts alike
    };
    for (const auto& c : cases) {
        // A fresh root for each case, so no case reads a file written by another.
        FakeRoot root;
        root.Write("etc/os-release", c.osRelease);
        EXPECT_EQ(root.Facts().OsVersion().ToString(), c.expected) << c.osRelease;
    }
}

TEST(SystemFacts_OsVersion, FallsBackToUsrLibAndThenToZero)
{
    FakeRoot root;
    // With neither release file present, the version is 0.0; once the usr/lib file is written, it
    // is used.
    EXPECT_EQ(root.Facts().OsVersion().ToString(), "0.0");
    root.Write("usr/lib/os-release", "VERSION_ID=\"11\"\n");
    EXPECT_EQ(root.Facts().OsVersion().ToString(), "11.0");
}

TEST(SystemFacts_Dmi, TrimmedTextsAndEmptyWhenMissing)
{
    FakeRoot root;
    root.Write("sys/class/dmi/id/product_name", "ThinkPad X1 \n").Write("sys/class/dmi/id/sys_vendor", "LENOVO\n");
    const SystemFacts facts = root.Facts();
    EXPECT_EQ(facts.ProductName(), "ThinkPad X1");
    EXPECT_EQ(facts.SystemVendor(), "LENOVO");
    // Missing DMI files give empty text, not an error.
    EXPECT_EQ(facts.ProductVersion(), "");
    EXPECT_EQ(facts.BiosVersion(), "");
}

TEST(SystemFacts_Memory, ReadsKilobyteFieldsInBytesAndZeroWhenAbsent)
{
    FakeRoot root;
    EXPECT_EQ(root.Facts().ProcessResidentBytes(), 0u);
    EXPECT_EQ(root.Facts().PhysicalMemoryBytes(), 0u);

    // The VmRSSX line comes before the real VmRSS, so the parser must match the whole key. The kB
    // values are multiplied by 1024, so 5120 kB gives 5242880 bytes.
    root.Write("proc/self/status", "Name:\tmimblet\nVmRSSX:\t1 kB\nVmHWM:\t   9000 kB\nVmRSS:\t   5120 kB\n")
        .Write("proc/meminfo", "MemTotal:       16384000 kB\nMemFree:         100 kB\n");
    EXPECT_EQ(root.Facts().ProcessResidentBytes(), 5120u * 1024);
    EXPECT_EQ(root.Facts().PhysicalMemoryBytes(), 16384000ull * 1024);
}

TEST(SystemFacts_RealMachine, ReportsThisProcessAndThisSystem)
{
    const SystemFacts facts;
    const uint64_t resident = facts.ProcessResidentBytes();
    // On a real run the process holds more than a mebibyte resident, and the machine has more
    // memory than this process uses.
    EXPECT_GT(resident, 1024u * 1024);
    EXPECT_GT(facts.PhysicalMemoryBytes(), resident);
    if (std::filesystem::exists("/etc/os-release") || std::filesystem::exists("/usr/lib/os-release")) {
        // Only checked when a release file exists, since without one the version is 0.0.
        EXPECT_GT(facts.OsVersion().Major + facts.OsVersion().Minor, 0) << "os-release without VERSION_ID?";
    }
}

TEST(SystemFacts_Network, DefaultRouteAndInterfaceKinds)
{
    FakeRoot root;
    EXPECT_EQ(root.Facts().DefaultRouteInterface(), std::nullopt);

    // Only a local route: no way out
    root.Write("proc/net/route", std::string(RouteHeader) + "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
    EXPECT_EQ(root.Facts().DefaultRouteInterface(), std::nullopt);

    // A default route that is down, then one that is up
    root.Write("proc/net/route", std::string(RouteHeader)
                                     + "wwan0\t00000000\t0100A8C0\t0002\t0\t0\t50\t00000000\t0\t0\t0\n"
                                     + "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n");
    // Of the two default routes, wlan0 wins even though wwan0 is listed first with the lower
    // metric, because the wwan0 route is down.
    EXPECT_EQ(root.Facts().DefaultRouteInterface(), "wlan0");

    root.Write("sys/class/net/wlan0/type", "1\n").Write("sys/class/net/fw0/type", "24\n").Write("sys/class/net/wwan0/type", "65534\n");
    const SystemFacts facts = root.Facts();
    // Whether an interface is fast comes from its type file; one with no type file is not fast.
    EXPECT_TRUE(facts.IsFastInterface("wlan0"));
    EXPECT_TRUE(facts.IsFastInterface("fw0"));
    EXPECT_FALSE(facts.IsFastInterface("wwan0"));
    EXPECT_FALSE(facts.IsFastInterface("missing0"));
    // A name containing path parts is refused, so ".." cannot reach another interface's type file.
    EXPECT_FALSE(facts.IsFastInterface("../net/wlan0"));
}
