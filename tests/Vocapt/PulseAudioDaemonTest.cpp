// The test harness's own promise to the voice tests: what plays on the output can be
// recorded back from the sink's monitor, sample for sample after its first milliseconds.

#include "tests/support/PulseAudioDaemon.h"

#include <gtest/gtest.h>

#include <algorithm>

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
