#include "runtime/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>

using namespace Runtime;
namespace fs = std::filesystem;

namespace {

// Values of every type, nested containers and one overwritten key: what a killed
// writer could tear.
std::string KeyOf(int i) { return "key-" + std::to_string(i); }

SettingValue ValueOf(int i)
{
    switch (i % 7) {
    case 0: return int32_t {i};
    case 1: return int64_t {i} * 10'000'000'000;
    case 2: return i + 0.5;
    case 3: return i % 2 == 0;
    case 4: return "value \"" + std::to_string(i) + "\" it's ünïcødé " + std::string(static_cast<size_t>(i % 500), 'x');
    case 5: return SettingValue::DateTime(std::chrono::milliseconds(int64_t {i} * 1000));
    default: return SettingValue::StringArray {std::to_string(i), "", "b"};
    }
}

SettingsContainer ContainerOf(SettingsContainer root, int i)
{
    return i % 3 == 0 ? root : root.CreateContainer("nested-" + std::to_string(i % 5));
}

// The child: writes value after value, and after each write returns, reports its index
// on the pipe. It never returns; it is killed.
[[noreturn]] void RunWriter(const fs::path& file, int firstIndex, int reportFd)
{
    try {
        auto root = SettingsStore::Open(file)->LocalSettings();
        for (int i = firstIndex; i < firstIndex + 1'000'000; ++i) {
            ContainerOf(root, i).Values().Insert(KeyOf(i), ValueOf(i));
            root.Values().Insert("counter", int32_t {i});
            if (write(reportFd, &i, sizeof i) != sizeof i)
                _exit(3);
        }
    } catch (...) {
        _exit(2);
    }
    _exit(0);
}

bool ReadIndex(int fd, int& index) { return read(fd, &index, sizeof index) == sizeof index; }

} // namespace

TEST(SettingsDurability, KilledMidBurst_KeepsEveryCommittedValueWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path file = fs::path(dir.path().toStdString()) / "settings.db";
    std::mt19937 random(std::random_device {}());
    std::set<int> committed;
    int nextIndex = 0;

    // Several rounds on the same file, each killed at a random moment, so that a kill
    // can land in a write, a commit or a checkpoint.
    for (int round = 0; round < 4; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunWriter(file, nextIndex, pipeFds[1]);
        }
        close(pipeFds[1]);

        // When: the parent lets a random number of writes return, then kills the writer.
        const int writesBeforeKill = std::uniform_int_distribution<int>(1, 300)(random);
        int index = 0;
        for (int seen = 0; seen < writesBeforeKill && ReadIndex(pipeFds[0], index); ++seen)
            committed.insert(index);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        while (ReadIndex(pipeFds[0], index)) // reported before it died
            committed.insert(index);
        close(pipeFds[0]);
        ASSERT_FALSE(committed.empty());

        // Then: every reported value is there, whole; so is every value that exists at all.
        auto store = SettingsStore::Open(file);
        auto root = store->LocalSettings();
        for (int i : committed) {
            const auto value = ContainerOf(root, i).Values().Lookup(KeyOf(i));
            ASSERT_TRUE(value) << "lost " << KeyOf(i) << " in round " << round;
            ASSERT_TRUE(*value == ValueOf(i)) << KeyOf(i);
        }
        const int lastReported = *committed.rbegin();
        const int inFlight = lastReported + 1;
        if (const auto value = ContainerOf(root, inFlight).Values().Lookup(KeyOf(inFlight))) {
            EXPECT_TRUE(*value == ValueOf(inFlight)) << "torn " << KeyOf(inFlight);
        }
        const auto counter = root.Values().TryLookup<int32_t>("counter");
        ASSERT_TRUE(counter);
        EXPECT_GE(*counter, lastReported);
        EXPECT_LE(*counter, lastReported + 1); // one write may have committed unreported
        nextIndex = lastReported + 2;
    }
}
