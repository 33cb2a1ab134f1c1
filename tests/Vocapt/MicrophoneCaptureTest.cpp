// The capture component loaded by class name, as the app loads it, against a private
// PulseAudio daemon whose default source is a pipe the test writes PCM into.

#include "Vocapt/CaptureResults.h"
#include "Vocapt/IMicrophoneCapture.h"
#include "runtime/activation/Activator.h"
#include "tests/Vocapt/StreamReadFault.h"
#include "tests/support/PulseAudioDaemon.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using TestSupport::PulseAudioDaemon;
using TestSupport::PulseAudioOptions;
using Vocapt::DeviceState;
using Vocapt::IMicrophoneCapture;
namespace Results = Vocapt::CaptureResults;

namespace {

constexpr auto Deadline = 10s;

using enum DeviceState;

std::shared_ptr<IMicrophoneCapture> CreateCapture()
{
    return Runtime::Activator::Current().Activate<IMicrophoneCapture>(Vocapt::MicrophoneCaptureClassName);
}

// Records what the component raises, from whichever thread raises it.
class CaptureProbe {
public:
    explicit CaptureProbe(IMicrophoneCapture& capture)
        : m_state(capture.StateChanged.connect([this](IMicrophoneCapture&, const Vocapt::DeviceStateChangedEventArgs& args) {
            std::lock_guard lock(m_mutex);
            m_states.push_back(args.State());
            m_bytesAtState.push_back(m_bytes.size());
            m_lastErrorCode = args.ErrorCode();
            m_changed.notify_all();
        }))
        , m_data(capture.DataReady.connect([this](IMicrophoneCapture&, const Vocapt::DataReadyEventArgs& args) {
            std::lock_guard lock(m_mutex);
            m_packetsWellFormed &= args.Size() == args.Buffer().size() && args.Size() % 2 == 0;
            m_dataOnCallerThread |= std::this_thread::get_id() == m_callerThread;
            m_bytes.insert(m_bytes.end(), args.Buffer().begin(), args.Buffer().end());
            m_changed.notify_all();
        }))
    {
    }

    // Waits until `state` has been raised `count` times in all.
    bool WaitFor(DeviceState state, size_t count = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, Deadline, [&] { return std::count(m_states.begin(), m_states.end(), state) >= long(count); });
    }

    bool WaitForBytes(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, Deadline, [&] { return m_bytes.size() >= count; });
    }

    std::vector<DeviceState> States()
    {
        std::lock_guard lock(m_mutex);
        return m_states;
    }
    // The bytes delivered before `state` was first raised.
    std::optional<size_t> BytesBefore(DeviceState state)
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find(m_states.begin(), m_states.end(), state);
        if (it == m_states.end())
            return std::nullopt;
        return m_bytesAtState[static_cast<size_t>(it - m_states.begin())];
    }
    int32_t LastErrorCode()
    {
        std::lock_guard lock(m_mutex);
        return m_lastErrorCode;
    }
    std::vector<uint8_t> Bytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    bool PacketsWellFormed()
    {
        std::lock_guard lock(m_mutex);
        return m_packetsWellFormed;
    }
    bool DataOnCallerThread()
    {
        std::lock_guard lock(m_mutex);
        return m_dataOnCallerThread;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<DeviceState> m_states;
    std::vector<size_t> m_bytesAtState;
    int32_t m_lastErrorCode = 0;
    std::vector<uint8_t> m_bytes;
    bool m_packetsWellFormed = true;
    bool m_dataOnCallerThread = false;
    const std::thread::id m_callerThread = std::this_thread::get_id();
    boost::signals2::scoped_connection m_state;
    boost::signals2::scoped_connection m_data;
};

// Interleaved s16le frames whose first channel never repeats a short run and whose other
// channels differ from it, with the bytes expected after the reduction to the first channel.
struct Pattern {
    std::vector<int16_t> Interleaved;
    std::vector<uint8_t> FirstChannelBytes;
};

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    return std::vector<uint8_t>(bytes.begin() + long(from), bytes.begin() + long(to));
}

Pattern MakePattern(size_t frames, uint32_t channels)
{
    Pattern pattern;
    for (size_t frame = 0; frame < frames; ++frame) {
        const auto first = static_cast<int16_t>(static_cast<int32_t>((frame * 7919) % 60000) - 30000);
        pattern.Interleaved.push_back(first);
        for (uint32_t channel = 1; channel < channels; ++channel)
            pattern.Interleaved.push_back(static_cast<int16_t>(~first + static_cast<int16_t>(channel)));
        const auto bits = static_cast<uint16_t>(first);
        pattern.FirstChannelBytes.push_back(static_cast<uint8_t>(bits & 0xFF));
        pattern.FirstChannelBytes.push_back(static_cast<uint8_t>(bits >> 8));
    }
    return pattern;
}

using TestSupport::ScopedEnvironment;

} // namespace

TEST(MicrophoneCapture, StatesFollowTheLifecycleAndWrongRequestsAreRefused)
{
    // Given a daemon with a 48000 Hz mono microphone and a new component
    PulseAudioDaemon daemon;
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);
    EXPECT_FALSE(capture->IsInitialized());
    EXPECT_EQ(capture->GetSampleRate(), 0u);
    EXPECT_EQ(capture->GetBitsPerSample(), 0u);
    EXPECT_EQ(capture->GetChannels(), 1u);

    // When it is initialised, stopped too early, started twice and stopped
    capture->Initialize();
    ASSERT_TRUE(probe.WaitFor(DeviceStateInitialized));
    EXPECT_TRUE(capture->IsInitialized());
    EXPECT_EQ(capture->GetSampleRate(), 48000u);
    EXPECT_EQ(capture->GetBitsPerSample(), 16u);
    EXPECT_EQ(capture->GetChannels(), 1u);
    capture->Stop(); // refused: nothing is capturing
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));
    capture->Start(); // refused: already capturing
    capture->Stop();
    ASSERT_TRUE(probe.WaitFor(DeviceStateStopped));
    capture->Stop(); // refused: the engine is gone after a stop

    // Then only the lifecycle's states were raised, in order
    EXPECT_EQ(probe.States(), (std::vector{DeviceStateInitialized, DeviceStateStarting, DeviceStateCapturing,
                                           DeviceStateStopping, DeviceStateFlushing, DeviceStateStopped}));
    EXPECT_TRUE(capture->IsInitialized());

    // And a later Start opens the source afresh
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing, 2));
    capture->Stop();
    ASSERT_TRUE(probe.WaitFor(DeviceStateStopped, 2));
    EXPECT_EQ(probe.States().size(), 12u);
}

TEST(MicrophoneCapture, StartTwiceBeforeInitialisationStartsOnce)
{
    PulseAudioDaemon daemon;
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);

    // When Start is called twice before the source is open
    capture->Start();
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));
    capture->Stop();
    ASSERT_TRUE(probe.WaitFor(DeviceStateStopped));

    // Then one initialisation and one start happened
    EXPECT_EQ(probe.States(), (std::vector{DeviceStateInitialized, DeviceStateStarting, DeviceStateCapturing,
                                           DeviceStateStopping, DeviceStateFlushing, DeviceStateStopped}));
}

TEST(MicrophoneCapture, StopWhileStartingStillStops)
{
    PulseAudioDaemon daemon;
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);
    capture->Initialize();
    ASSERT_TRUE(probe.WaitFor(DeviceStateInitialized));

    // When Stop follows Start at once, while the stream is still opening
    capture->Start();
    capture->Stop();

    // Then capture still ends, so the microphone is not left open
    ASSERT_TRUE(probe.WaitFor(DeviceStateStopped));
    EXPECT_EQ(probe.States(), (std::vector{DeviceStateInitialized, DeviceStateStarting, DeviceStateCapturing,
                                           DeviceStateStopping, DeviceStateFlushing, DeviceStateStopped}));
}

struct SourceFormat {
    uint32_t Rate;
    uint32_t Channels;
};

class MicrophoneCaptureData : public testing::TestWithParam<SourceFormat> {};

TEST_P(MicrophoneCaptureData, DeliversTheFirstChannelIntactAndInOrder)
{
    // Given a source of the chosen format and a second of known PCM
    const auto [rate, channels] = GetParam();
    PulseAudioDaemon daemon({.SourceRate = rate, .SourceChannels = channels});
    const Pattern pattern = MakePattern(rate, channels);
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);

    // When capture runs while the PCM is written into the source
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));
    daemon.FeedSamples(pattern.Interleaved);
    ASSERT_TRUE(probe.WaitForBytes(pattern.FirstChannelBytes.size()));
    capture->Stop();
    ASSERT_TRUE(probe.WaitFor(DeviceStateStopped));

    // Then the source's rate is kept, and the packets hold exactly the first channel's
    // samples in order, raised off the caller's thread
    EXPECT_EQ(capture->GetSampleRate(), rate);
    EXPECT_EQ(capture->GetBitsPerSample(), 16u);
    EXPECT_EQ(capture->GetChannels(), 1u);
    EXPECT_TRUE(probe.Bytes() == pattern.FirstChannelBytes);
    EXPECT_TRUE(probe.PacketsWellFormed());
    EXPECT_FALSE(probe.DataOnCallerThread());
}

INSTANTIATE_TEST_SUITE_P(Formats, MicrophoneCaptureData,
                         testing::Values(SourceFormat{48000, 1}, SourceFormat{44100, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.Rate) + "Hz_" + std::to_string(info.param.Channels) + "ch";
                         });

TEST(MicrophoneCapture, NoServerIsOnlyAnError)
{
    // Given a server address where nothing listens
    const auto folder = std::filesystem::temp_directory_path() / "mimblet-no-pulse-server";
    ScopedEnvironment server("PULSE_SERVER", "unix:" + (folder / "native").string());
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);

    // When capture is started, then started again after the failure
    testing::internal::CaptureStderr();
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateInError));
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateInError, 2));
    const std::string diagnostics = testing::internal::GetCapturedStderr();

    // Then each attempt ends in an error saying there is no microphone, and nothing else;
    // the console has it once, on one line with the library's reason, through Qt's message
    // handler (which the app routes into its log), not once per attempt
    EXPECT_EQ(probe.States(), (std::vector{DeviceStateInError, DeviceStateInError}));
    EXPECT_EQ(probe.LastErrorCode(), Results::NoMicrophone);
    EXPECT_NE(diagnostics.find("No microphone available (0x80004002): "), std::string::npos) << diagnostics;
    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;
    EXPECT_FALSE(capture->IsInitialized());
    EXPECT_EQ(capture->GetSampleRate(), 0u);
}

TEST(MicrophoneCapture, SilentServerTimesOutInsteadOfHanging)
{
    // Given a socket that takes connections into its backlog but never answers
    char folder[] = "/tmp/mimblet-silent-server-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string socketPath = std::string(folder) + "/native";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ScopedEnvironment server("PULSE_SERVER", "unix:" + socketPath);
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);

    // When capture is started
    capture->Start();

    // Then activation gives up with a time-out error instead of waiting for ever
    const bool failed = probe.WaitFor(DeviceStateInError);
    close(listener);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(failed);
    EXPECT_EQ(probe.States(), std::vector{DeviceStateInError});
    EXPECT_EQ(probe.LastErrorCode(), Results::Timeout);
}

TEST(MicrophoneCapture, MonitorOfAnOutputIsNoMicrophone)
{
    // Given a server whose only (and default) source is the monitor of its output
    PulseAudioDaemon daemon({.WithPipeSource = false});
    ASSERT_EQ(daemon.Pactl({"get-default-source"}), std::string(PulseAudioDaemon::SinkName) + ".monitor\n");
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);

    // When capture is started
    capture->Start();

    // Then it fails as without a microphone
    ASSERT_TRUE(probe.WaitFor(DeviceStateInError));
    EXPECT_EQ(probe.States(), std::vector{DeviceStateInError});
    EXPECT_EQ(probe.LastErrorCode(), Results::NoMicrophone);
    EXPECT_FALSE(capture->IsInitialized());
}

TEST(MicrophoneCapture, ServerDyingWhileCapturingIsAnError)
{
    PulseAudioDaemon daemon;
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));

    // When the server dies
    testing::internal::CaptureStderr();
    daemon.Kill();
    ASSERT_TRUE(probe.WaitFor(DeviceStateInError));
    const std::string diagnostics = testing::internal::GetCapturedStderr();

    // Then capture ends in an error for lost resources
    EXPECT_EQ(probe.States().back(), DeviceStateInError);
    EXPECT_EQ(probe.LastErrorCode(), Results::ResourcesInvalidated);
    EXPECT_NE(diagnostics.find("Endpoint Lost Access To Resources (0x88890026)"), std::string::npos) << diagnostics;
    EXPECT_FALSE(capture->IsInitialized());
    EXPECT_EQ(capture->GetSampleRate(), 0u);
}

TEST(MicrophoneCapture, GapAfterASuspendedSourceIsOneDiscontinuity)
{
    // Given capture running on a mono source and three 100 ms parts of known PCM
    PulseAudioDaemon daemon;
    const Pattern pattern = MakePattern(3 * 4800, 1);
    const auto part = [&](size_t index) {
        return std::span<const int16_t>(pattern.Interleaved).subspan(index * 4800, 4800);
    };
    constexpr size_t PartBytes = 4800 * 2;
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));
    daemon.FeedSamples(part(0));
    ASSERT_TRUE(probe.WaitForBytes(PartBytes));

    // When the source sleeps and wakes between the first part and the second, and the
    // third follows without a break
    daemon.Pactl({"suspend-source", PulseAudioDaemon::SourceName, "1"});
    daemon.Pactl({"suspend-source", PulseAudioDaemon::SourceName, "0"});
    daemon.FeedSamples(part(1));
    ASSERT_TRUE(probe.WaitForBytes(2 * PartBytes));
    daemon.FeedSamples(part(2));
    ASSERT_TRUE(probe.WaitForBytes(3 * PartBytes));
    capture->Stop();
    ASSERT_TRUE(probe.WaitFor(DeviceStateStopped));

    // Then one discontinuity is raised, just before the second part, capture goes on in
    // Capturing without another event (Stop is accepted from there), and nothing is lost
    EXPECT_EQ(probe.States(), (std::vector{DeviceStateInitialized, DeviceStateStarting, DeviceStateCapturing,
                                           DeviceStateDiscontinuity, DeviceStateStopping, DeviceStateFlushing,
                                           DeviceStateStopped}));
    EXPECT_EQ(probe.BytesBefore(DeviceStateDiscontinuity), PartBytes);
    EXPECT_TRUE(probe.Bytes() == pattern.FirstChannelBytes);
}

TEST(MicrophoneCapture, MutedSourceDeliversZerosOfTheRightLength)
{
    // Given capture on a stereo 44100 Hz source that is muted
    PulseAudioDaemon daemon({.SourceRate = 44100, .SourceChannels = 2});
    const Pattern pattern = MakePattern(4410, 2);
    const size_t partBytes = pattern.FirstChannelBytes.size();
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));
    daemon.Pactl({"set-source-mute", PulseAudioDaemon::SourceName, "1"});

    // When 0.1 s of sound is captured muted, then again unmuted
    daemon.FeedSamples(pattern.Interleaved);
    ASSERT_TRUE(probe.WaitForBytes(partBytes));
    daemon.Pactl({"set-source-mute", PulseAudioDaemon::SourceName, "0"});
    daemon.FeedSamples(pattern.Interleaved);
    ASSERT_TRUE(probe.WaitForBytes(2 * partBytes));
    capture->Stop();
    ASSERT_TRUE(probe.WaitFor(DeviceStateStopped));

    // Then the muted part arrives as zeros, one sample per frame, and the rest intact
    const std::vector<uint8_t> bytes = probe.Bytes();
    ASSERT_EQ(bytes.size(), 2 * partBytes);
    EXPECT_TRUE(Slice(bytes, 0, partBytes) == std::vector<uint8_t>(partBytes, 0));
    EXPECT_TRUE(Slice(bytes, partBytes, 2 * partBytes) == pattern.FirstChannelBytes);
    EXPECT_EQ(probe.BytesBefore(DeviceStateDiscontinuity), std::nullopt);
}

namespace {

// Starts capture, lets `cause` break it while it runs, and checks that capture ends in
// an error with `code` and its diagnostic line, and that the component forgets the device.
void ExpectCaptureEndsWith(const std::function<void()>& cause, int32_t code, const std::string& diagnostic)
{
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));

    testing::internal::CaptureStderr();
    cause();
    const bool failed = probe.WaitFor(DeviceStateInError);
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(failed);

    EXPECT_EQ(probe.States(), (std::vector{DeviceStateInitialized, DeviceStateStarting, DeviceStateCapturing,
                                           DeviceStateInError}));
    EXPECT_EQ(probe.LastErrorCode(), code);
    EXPECT_NE(diagnostics.find(diagnostic), std::string::npos) << diagnostics;
    EXPECT_FALSE(capture->IsInitialized());
    EXPECT_EQ(capture->GetSampleRate(), 0u);
}

} // namespace

TEST(MicrophoneCapture, UnpluggedMicrophoneIsAnErrorForLostResources)
{
    PulseAudioDaemon daemon;
    ExpectCaptureEndsWith([&] { daemon.Pactl({"unload-module", "module-pipe-source"}); },
                          Results::ResourcesInvalidated, "Endpoint Lost Access To Resources (0x88890026)");
}

TEST(MicrophoneCapture, FailedReadIsAnErrorWithItsCode)
{
    PulseAudioDaemon daemon;
    std::optional<VocaptTests::StreamReadFault> fault;
    ExpectCaptureEndsWith(
        [&] {
            fault.emplace();
            daemon.FeedSamples(std::vector<int16_t>(4800, 1000));
        },
        Results::Fail, "Capture failed (0x80004005)");
    EXPECT_GE(VocaptTests::StreamReadFault::FailedReads(), 1);
}

namespace {

// The index of the one record stream, as pactl lists it.
std::string RecordStream(const PulseAudioDaemon& daemon)
{
    const std::string streams = daemon.Pactl({"list", "short", "source-outputs"});
    return streams.substr(0, streams.find('\t'));
}

} // namespace

TEST(MicrophoneCapture, MovedToAnotherSource_CaptureGoesOnFromThere)
{
    // Given capture running on the default source
    PulseAudioDaemon daemon;
    const Pattern pattern = MakePattern(4800, 1);
    auto capture = CreateCapture();
    CaptureProbe probe(*capture);
    capture->Start();
    ASSERT_TRUE(probe.WaitFor(DeviceStateCapturing));

    // When the user moves it to another microphone in the sound settings, which then hears sound
    daemon.AddPipeSource("mimblet_headset");
    daemon.Pactl({"move-source-output", RecordStream(daemon), "mimblet_headset"});
    daemon.FeedSamples(pattern.Interleaved);

    // Then that sound arrives, and capture never left Capturing
    ASSERT_TRUE(probe.WaitForBytes(pattern.FirstChannelBytes.size()));
    const auto bytes = probe.Bytes();
    EXPECT_TRUE(Slice(bytes, bytes.size() - pattern.FirstChannelBytes.size(), bytes.size()) == pattern.FirstChannelBytes);
    EXPECT_EQ(probe.States(), (std::vector{DeviceStateInitialized, DeviceStateStarting, DeviceStateCapturing}));
}

TEST(MicrophoneCapture, MovedToTheMonitorOfAnOutput_EndsAsALostMicrophone)
{
    PulseAudioDaemon daemon;
    ExpectCaptureEndsWith(
        [&] {
            daemon.Pactl({"move-source-output", RecordStream(daemon), std::string(PulseAudioDaemon::SinkName) + ".monitor"});
        },
        Results::ResourcesInvalidated, "Endpoint Lost Access To Resources (0x88890026)");
}
