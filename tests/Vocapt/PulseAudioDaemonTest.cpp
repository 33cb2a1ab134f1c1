// The test harness's own promise to the voice tests: what plays on the output can be
// recorded back from the sink's monitor, sample for sample after its first milliseconds.

#include "tests/Vocapt/LockRefusal.h"
#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/ScopedEnvironment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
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

using namespace std::chrono_literals;

// What a test puts under a daemon folder's name beside the daemon's own.
enum class Entry {
    OwnerEnded,
    OwnerLives,
    NoLockFile,
    LockFileBeingMade,   // its maker died before the lock file had its name
    LinkToOwnerEnded,
    File,
    OtherUsersOwnerEnded,
    OtherUsersNoLockFile,
};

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
    case Entry::LockFileBeingMade:
        fs::create_directories(path);
        std::ofstream(path / (std::string(PulseAudioDaemon::OwnerLockName) + ".new")).put('\n');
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
    case Entry::OtherUsersNoLockFile:
        fs::create_directories(path);
        EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
        break;
    }
    return -1;
}

// Another user's entry only where this test may make one.
bool CanMake(Entry entry)
{
    return (entry != Entry::OtherUsersOwnerEnded && entry != Entry::OtherUsersNoLockFile) || geteuid() == 0;
}

// A short TMPDIR, whatever the test runs under: in a long one the daemon's socket path
// would not fit, and the daemon would go to /tmp.
fs::path MakeShortTmpdir()
{
    std::string pattern = "/tmp/pulse-tmpdir-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    return pattern;
}

// The daemon's folder, from its address.
fs::path FolderOf(const PulseAudioDaemon& daemon)
{
    return fs::path(daemon.ServerAddress().substr(std::string_view("unix:").size())).parent_path();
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
// folders whose owner ended are removed as the next daemon starts, and so are the folders
// without a lock file once they are an hour old (left by a program that died before it
// locked, or by an older harness); any other entry under a daemon folder's name stays: a
// live owner's folder, whatever id its name holds (a program of another PID namespace) and
// however old, a folder without a lock file younger than an hour (being made), and what is
// not this user's own folder (a link, a file, another user's folder in a shared /tmp).
TEST(PulseAudioDaemon, KeepsItsFolderInTmpdirAndRemovesOnlyThoseOfEndedOwners)
{
    const fs::path tmpdir = MakeShortTmpdir();
    struct Case {
        const char* name;
        Entry entry;
        std::chrono::minutes age;   // since the entry last changed
        bool removed;
    };
    const Case cases[] = {
        {"mimblet-pulse-4194305-ended", Entry::OwnerEnded, 0min, true},
        {"mimblet-pulse-ended2", Entry::OwnerEnded, 0min, true},
        {"mimblet-pulse-4194306-lives", Entry::OwnerLives, 0min, false},
        {"mimblet-pulse-lives-old", Entry::OwnerLives, 120min, false},
        {"mimblet-pulse-4194307", Entry::NoLockFile, 0min, false},
        {"mimblet-pulse-nolock-recent", Entry::NoLockFile, 50min, false},
        {"mimblet-pulse-4194311-nolock-old", Entry::NoLockFile, 70min, true},
        {"mimblet-pulse-making", Entry::LockFileBeingMade, 0min, false},
        {"mimblet-pulse-making-old", Entry::LockFileBeingMade, 120min, true},
        {"mimblet-pulse-4194308-link", Entry::LinkToOwnerEnded, 0min, false},
        {"mimblet-pulse-4194309-file", Entry::File, 120min, false},
        {"mimblet-pulse-4194310-other", Entry::OtherUsersOwnerEnded, 0min, false},
        {"mimblet-pulse-other-nolock-old", Entry::OtherUsersNoLockFile, 120min, false},
    };
    // Given those entries in TMPDIR
    std::vector<int> held;
    for (const auto& c : cases) {
        if (!CanMake(c.entry))
            continue;
        if (const int fd = Make(tmpdir / c.name, c.entry); fd >= 0)
            held.push_back(fd);
        fs::last_write_time(tmpdir / c.name, fs::file_time_type::clock::now() - c.age);
    }
    {
        TestSupport::ScopedEnvironment environment("TMPDIR", tmpdir.string());

        // When a daemon starts
        PulseAudioDaemon daemon;

        // Then its folder is in TMPDIR, its lock held; the ended owners' folders and the old
        // ones without a lock file are gone, and the other entries stay
        const std::string prefix = "unix:" + (tmpdir / "mimblet-pulse-").string();
        ASSERT_TRUE(daemon.ServerAddress().starts_with(prefix)) << daemon.ServerAddress();
        EXPECT_TRUE(LockHeld(FolderOf(daemon) / PulseAudioDaemon::OwnerLockName));
        for (const auto& c : cases) {
            if (CanMake(c.entry))
                EXPECT_EQ(!fs::exists(fs::symlink_status(tmpdir / c.name)), c.removed) << c.name;
        }
        EXPECT_TRUE(fs::exists(tmpdir / LinkTarget / PulseAudioDaemon::OwnerLockName));
    }
    for (const int fd : held)
        close(fd);
    fs::remove_all(tmpdir);
}

// Where TMPDIR's file system keeps no locks, the daemon's folder goes to /tmp, and nothing
// of it stays in TMPDIR; any other failure to lock stops the start.
TEST(PulseAudioDaemon, GoesToTmpWhereTmpdirKeepsNoLocks)
{
    struct Case {
        int error;
        bool starts;
    };
    for (const Case c : {Case{ENOLCK, true}, Case{EOPNOTSUPP, true}, Case{ENOSYS, true}, Case{EIO, false}}) {
        SCOPED_TRACE(std::strerror(c.error));
        // Given a TMPDIR whose files flock refuses with that error
        const fs::path tmpdir = MakeShortTmpdir();
        {
            TestSupport::ScopedEnvironment environment("TMPDIR", tmpdir.string());
            const VocaptTests::LockRefusal refusal(tmpdir, c.error);

            if (c.starts) {
                // When a daemon starts
                PulseAudioDaemon daemon;

                // Then its folder is in /tmp, its lock held
                EXPECT_EQ(FolderOf(daemon).parent_path(), "/tmp") << daemon.ServerAddress();
                EXPECT_TRUE(LockHeld(FolderOf(daemon) / PulseAudioDaemon::OwnerLockName));
            } else {
                // When a daemon starts, Then it cannot
                EXPECT_THROW(PulseAudioDaemon(), std::runtime_error);
            }
        }
        // And TMPDIR holds nothing of it
        EXPECT_TRUE(fs::is_empty(tmpdir));
        fs::remove_all(tmpdir);
    }
}
