// The voice road's answer time and the pitch shift:
//  - from the delivery of the captured packet that completes the block ending 3 s of
//    speech, to the talk animation being requested from the engine: the speech detector,
//    the resampling, the pitch shift, the loudness chunks and the talk animation's frames
//    (goal: under 150 ms; the trailing silence the detector waits for is not counted);
//  - the pitch shift alone on 3 s of generated speech, as the app calls the component,
//    beside SoundTouch's own soundstretch command on the same file in the same run (goal:
//    within 1.2 times the command's time, which also includes its start and file I/O).

#include "engine/Engine.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/Parlora/Animations/DefaultTalkAnimation.h"
#include "engine/SoundProcessing/SoundTouchLib/SoundTouch.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/voice/VoiceTestSupport.h"
#include "tests/support/SpeechFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

using Clock = std::chrono::steady_clock;
using Veltrix::Core::Engine;
using Veltrix::Core::Gamelogic::StateManager;
using Veltrix::Parlora::Animations::DefaultTalkAnimation;

constexpr int Rate = 48000;
constexpr size_t PacketSamples = 480;

// Notes when the talk animation is requested.
class TimingEngine : public VoiceTests::VoiceEngine {
public:
    bool PlayAnimation(const AnimationPtr& animation, bool aux) override
    {
        if (std::dynamic_pointer_cast<DefaultTalkAnimation>(animation))
            talkRequested = Clock::now();
        return VoiceEngine::PlayAnimation(animation, aux);
    }
    std::optional<Clock::time_point> talkRequested;
};

// A voiced sound with a moving pitch, loud enough to be speech.
std::vector<int16_t> Voice(double seconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * Rate));
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        phase += 2 * std::numbers::pi * (130 + 30 * std::sin(2 * std::numbers::pi * 0.7 * t)) / Rate;
        samples[i] = static_cast<int16_t>(7000 * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase)));
    }
    return samples;
}

void BM_AnswerAfterSpeechEnds(benchmark::State& state)
{
    QTemporaryDir data;
    Runtime::StorageRoots::SetAppDataFolder(data.path().toStdString());
    auto engine = std::make_shared<TimingEngine>();
    auto microphone = std::make_shared<VoiceTests::FakeMicrophone>();
    Engine::SetInstance(engine);
    PlatformPCL::Sound::Microphone::SetInstance(microphone);
    StateManager::Instance().SetCurrentState(std::make_shared<VoiceTests::ListeningState>());

    std::vector<int16_t> input(static_cast<size_t>(0.6 * Rate), 0);
    const auto voice = Voice(3.0);
    input.insert(input.end(), voice.begin(), voice.end());
    input.resize(input.size() + static_cast<size_t>(1.5 * Rate), 0);

    for (auto _ : state) {
        auto listener = std::make_shared<Veltrix::Core::Sound::Listener>();
        engine->listener = listener;
        engine->talkRequested.reset();
        auto initialised = listener->InitializeAsync();   // completes at once on this microphone
        listener->StartListener();

        Clock::duration answer{};
        for (size_t at = 0; at < input.size() && !engine->talkRequested; at += PacketSamples) {
            const std::vector<int16_t> packet(input.begin() + static_cast<ptrdiff_t>(at),
                                              input.begin() + static_cast<ptrdiff_t>(std::min(at + PacketSamples, input.size())));
            const auto delivered = Clock::now();
            microphone->Deliver(packet);
            if (engine->talkRequested)
                answer = *engine->talkRequested - delivered;
        }
        if (!engine->talkRequested) {
            state.SkipWithError("the speech was not answered");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(answer).count());
        engine->listener.reset();
    }
    StateManager::Instance().Reset();
    PlatformPCL::Sound::Microphone::SetInstance(nullptr);
    Engine::SetInstance(nullptr);
    Runtime::StorageRoots::SetAppDataFolder({});
}
BENCHMARK(BM_AnswerAfterSpeechEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// 3 s of generated speech at 48000 Hz, as a WAVE file and as samples.
struct SpeechFile {
    SpeechFile()
    {
        const std::string dir = folder.path().toStdString();
        TestSupport::RunTool("espeak-ng", {"-w", dir + "/said.wav", "hello, how are you today? I am fine, thank you, and you?"});
        // Padded, then cut to exactly 3 s.
        TestSupport::RunTool("sox", {dir + "/said.wav", "-r", "48000", "-c", "1", "-b", "16", Wav, "pad", "0", "3", "trim", "0", "3"});
        TestSupport::RunTool("sox", {Wav, "-t", "raw", "-e", "signed-integer", dir + "/speech.raw"});
        const auto samples = TestSupport::ReadRaw(dir + "/speech.raw");
        Floats.resize(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            Floats[i] = samples[i] / 32767.0f;
    }
    QTemporaryDir folder;
    const std::string Wav = folder.path().toStdString() + "/speech.wav";
    std::vector<float> Floats;
};

SpeechFile& Speech()
{
    static SpeechFile file;
    return file;
}

void BM_PitchShift(benchmark::State& state)
{
    const auto& input = Speech().Floats;
    std::vector<float> output;
    for (auto _ : state) {
        SoundTouchLib::SoundTouch::InitSoundTouch(0.0f, 6.0f, 15.0f, Rate);
        const int32_t written = SoundTouchLib::SoundTouch::ProcessSound(input, output, static_cast<int32_t>(input.size() * 2), true);
        benchmark::DoNotOptimize(written);
    }
    state.counters["input_seconds"] = static_cast<double>(input.size()) / Rate;
}
BENCHMARK(BM_PitchShift)->Unit(benchmark::kMillisecond);

void BM_SoundstretchCommand(benchmark::State& state)
{
    const std::string out = Speech().folder.path().toStdString() + "/stretched.wav";
    for (auto _ : state) {
        const auto start = Clock::now();
        TestSupport::RunTool("soundstretch", {Speech().Wav, out, "-pitch=6", "-rate=15"});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_SoundstretchCommand)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
