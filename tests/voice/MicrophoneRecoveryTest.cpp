// The microphone client over the real capture component and a private PulseAudio daemon:
// when the server goes away while capturing, the client keeps trying and captures again
// from the next server without anyone starting it.

#include "engine/PCL/Sound/Microphone_XNA_Vocapt.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/PulseAudioDaemon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using namespace PlatformPCL::Sound;
using namespace std::chrono_literals;
using RuntimeTests::PumpUntil;
using TestSupport::PulseAudioDaemon;

TEST(MicrophoneRecovery, ALostServerIsFollowedByCaptureFromTheNextOne)
{
    // Given a client capturing from a daemon
    std::optional<PulseAudioDaemon> daemon;
    daemon.emplace();
    auto microphone = std::make_shared<Microphone_XNA_Vocapt>();
    ASSERT_TRUE(RuntimeTests::Await(microphone->TryInitialize()));
    std::atomic<size_t> bytes = 0;
    microphone->BufferReady.connect([&](Microphone&, const BufferReadyArgs& args) { bytes += args.Buffer.size(); });
    microphone->Start();
    daemon->FeedSamples(std::vector<int16_t>(4800, 1000));
    ASSERT_TRUE(PumpUntil([&] { return bytes >= 9600; }, 20s));

    // When the server dies, the client reports the error
    // (retries wait on a virtual clock, so that none reads the environment while the
    // next daemon is set up in it)
    RuntimeTests::ScopedVirtualClock clock;
    daemon->Kill();
    ASSERT_TRUE(PumpUntil([&] { return microphone->State() == MicrophoneState::Error; }, 20s));
    daemon.reset();
    daemon.emplace();

    // Then once a server is back, the next retry captures again by itself
    clock->Advance(Microphone_XNA_Vocapt::RecoveryDelay);
    ASSERT_TRUE(PumpUntil([&] { return microphone->State() == MicrophoneState::Started; }, 20s));
    bytes = 0;
    daemon->FeedSamples(std::vector<int16_t>(4800, 1000));
    EXPECT_TRUE(PumpUntil([&] { return bytes >= 9600; }, 20s));

    microphone->Stop();
}
