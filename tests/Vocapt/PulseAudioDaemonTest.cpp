// The test harness's own promise to the voice tests: what plays on the output can be
// recorded back from the sink's monitor, sample for sample after its first milliseconds.

#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// The daemon's folder is made in TMPDIR; the folders that killed test programs left there
// are removed as the next daemon starts, while a running program's folder stays.
TEST(PulseAudioDaemon, KeepsItsFolderInTmpdirAndRemovesThoseOfEndedPrograms)
{
    namespace fs = std::filesystem;
    std::string made = (fs::temp_directory_path() / "pulse-tmpdir-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const fs::path tmpdir = made;
    // Given a TMPDIR with the folder of a program that has ended (an id above the kernel's
    // largest, which no process has), one of this running program, and one named as
    // before folders carried their owner (its random name could start with digits)
    const fs::path ended = tmpdir / "mimblet-pulse-4194305-abcdef";
    const fs::path running = tmpdir / ("mimblet-pulse-" + std::to_string(getpid()) + "-abcdef");
    const fs::path ownerUnknown = tmpdir / "mimblet-pulse-4194306";
    fs::create_directories(ended / "runtime");
    fs::create_directories(running);
    fs::create_directories(ownerUnknown);
    {
        TestSupport::ScopedEnvironment environment("TMPDIR", tmpdir.string());

        // When a daemon starts
        PulseAudioDaemon daemon;

        // Then its folder is in TMPDIR, the ended program's folder is gone and the others stay
        EXPECT_TRUE(daemon.ServerAddress().starts_with("unix:" + (tmpdir / "mimblet-pulse-").string())) << daemon.ServerAddress();
        EXPECT_FALSE(fs::exists(ended));
        EXPECT_TRUE(fs::exists(running));
        EXPECT_TRUE(fs::exists(ownerUnknown));
    }
    fs::remove_all(tmpdir);
}
