// The test harness's own promise to the voice tests: what plays on the output can be
// recorded back from the sink's monitor, sample for sample after its first milliseconds.

#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/ScopedEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using TestSupport::PulseAudioDaemon;

TEST(PulseAudioDaemon, RecordsWhatPlaysOnTheOutput)
{
    // Given a recorder on the output's monitor
    PulseAudioDaemon daemon;
    daemon.StartRecordingOutput();

    // When a quarter second of known non-silent PCM plays
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 12000; ++i) {
        const auto sample = static_cast<uint16_t>(1000 + (i * 37) % 20000);
        pcm.push_back(static_cast<uint8_t>(sample & 0xFF));
        pcm.push_back(static_cast<uint8_t>(sample >> 8));
    }
    daemon.PlayOnOutput(pcm);
    const std::vector<uint8_t> recorded = daemon.StopRecordingOutput();

    // Then the recording holds it unchanged after its first 50 ms
    const auto tail = pcm.begin() + 48000 / 20 * 2;
    EXPECT_NE(std::search(recorded.begin(), recorded.end(), tail, pcm.end()), recorded.end()) << recorded.size() << " bytes";
}

namespace {

namespace fs = std::filesystem;

// What a test puts under a daemon folder's name beside the daemon's own.
enum class Entry { OwnerEnded, OwnerLives, NoLockFile, LinkToOwnerEnded, File, OtherUsersOwnerEnded };

// Where the link among the entries leads, beside it under another name.
constexpr const char* LinkTarget = "link-target";

// Makes a daemon folder whose lock file no one holds, as its owner's end leaves it.
void MakeOwnerlessFolder(const fs::path& folder)
{
    fs::create_directories(folder / "runtime");
    std::ofstream(folder / PulseAudioDaemon::OwnerLockName).put('\n');
}

// Makes `entry` at `path`; returns the descriptor holding its lock when its owner lives.
int Make(const fs::path& path, Entry entry)
{
    switch (entry) {
    case Entry::OwnerEnded:
        MakeOwnerlessFolder(path);
        break;
    case Entry::OwnerLives: {
        MakeOwnerlessFolder(path);
        const int held = open((path / PulseAudioDaemon::OwnerLockName).c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        return held;
    }
    case Entry::NoLockFile:
        fs::create_directories(path);
        break;
    case Entry::LinkToOwnerEnded:
        MakeOwnerlessFolder(path.parent_path() / LinkTarget);
        fs::create_directory_symlink(LinkTarget, path);
        break;
    case Entry::File:
        std::ofstream(path).put('\n');
        break;
    case Entry::OtherUsersOwnerEnded:
        MakeOwnerlessFolder(path);
        EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
        EXPECT_EQ(chown((path / PulseAudioDaemon::OwnerLockName).c_str(), 65534, 65534), 0);
        break;
    }
    return -1;
}

// Whether the lock of the file at `path` is held by someone.
bool LockHeld(const fs::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

} // namespace

// The daemon's folder is made in TMPDIR and locked by its owner while the daemon lives. The
// folders whose owner ended are removed as the next daemon starts; any other entry under a
// daemon folder's name stays: a live owner's folder, whatever id its name holds (a program
// of another PID namespace), a folder without a lock file, and what is not this user's own
// folder (a link, a file, another user's folder in a shared /tmp).
TEST(PulseAudioDaemon, KeepsItsFolderInTmpdirAndRemovesOnlyThoseOfEndedOwners)
{
    // A short TMPDIR, whatever the test runs under: in a long one the daemon's socket path
    // would not fit, and the daemon would go to /tmp.
    std::string pattern = "/tmp/pulse-tmpdir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path tmpdir = pattern;
    struct Case {
        const char* name;
        Entry entry;
        bool removed;
    };
    const Case cases[] = {
        {"mimblet-pulse-4194305-ended", Entry::OwnerEnded, true},
        {"mimblet-pulse-ended2", Entry::OwnerEnded, true},
        {"mimblet-pulse-4194306-lives", Entry::OwnerLives, false},
        {"mimblet-pulse-4194307", Entry::NoLockFile, false},
        {"mimblet-pulse-4194308-link", Entry::LinkToOwnerEnded, false},
        {"mimblet-pulse-4194309-file", Entry::File, false},
        {"mimblet-pulse-4194310-other", Entry::OtherUsersOwnerEnded, false},
    };
    // Another user's folder only where this test may make one.
    const auto made = [](const Case& c) { return c.entry != Entry::OtherUsersOwnerEnded || geteuid() == 0; };
    // Given those entries in TMPDIR
    std::vector<int> held;
    for (const auto& c : cases) {
        if (!made(c))
            continue;
        if (const int fd = Make(tmpdir / c.name, c.entry); fd >= 0)
            held.push_back(fd);
    }
    {
        TestSupport::ScopedEnvironment environment("TMPDIR", tmpdir.string());

        // When a daemon starts
        PulseAudioDaemon daemon;

        // Then its folder is in TMPDIR, its lock held; the ended owners' folders are gone and
        // the other entries stay
        const std::string prefix = "unix:" + (tmpdir / "mimblet-pulse-").string();
        ASSERT_TRUE(daemon.ServerAddress().starts_with(prefix)) << daemon.ServerAddress();
        const fs::path folder = fs::path(daemon.ServerAddress().substr(5)).parent_path();
        EXPECT_TRUE(LockHeld(folder / PulseAudioDaemon::OwnerLockName));
        for (const auto& c : cases) {
            if (made(c))
                EXPECT_EQ(!fs::exists(fs::symlink_status(tmpdir / c.name)), c.removed) << c.name;
        }
        EXPECT_TRUE(fs::exists(tmpdir / LinkTarget / PulseAudioDaemon::OwnerLockName));
    }
    for (const int fd : held)
        close(fd);
    fs::remove_all(tmpdir);
}
