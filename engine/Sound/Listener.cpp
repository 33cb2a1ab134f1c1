/*
 * Turns microphone capture into listen and talk animations. InitializeAsync links the microphone's
 * buffer signal and the state manager's change signal through weak references. OnBufferReady then
 * gathers captured bytes into blocks, dropping them while an animation that kills listening plays
 * and for ListenAgainDelay after it. ProcessBuffer feeds each block to the sound processor, starts
 * the game state's listen animation once sound is detected, and starts its talk animation once
 * recording should stop. The switches from the UI thread go through UpdateListenerState. stateLock
 * guards the microphone and animation pointers shared across threads.
 */
#include "engine/Sound/Listener.h"

#include "engine/Engine.h"
#include "engine/Gamelogic/StateManager.h"
#include "engine/PCL/Sound/Microphone.h"
#include "engine/Parlora/Animations/IListenAnimationFactory.h"
#include "engine/Parlora/Animations/ISpeechAnimation.h"
#include "engine/Parlora/Animations/ITalkAnimationFactory.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/Clock.h"

#include <cmath>

namespace Veltrix::Core::Sound {

using PlatformPCL::Sound::Microphone;
using PlatformPCL::Sound::MicrophoneState;
using Veltrix::Parlora::ParloraApplicationSettings;
using Veltrix::Parlora::SettingsProperty;
using Veltrix::WinUtils::Log::Logger;

namespace {

// Blocks hold just over this much sound.
constexpr double BlockSeconds = 0.25;

// Little-endian 16-bit pairs; an odd trailing byte is dropped.
std::vector<int16_t> ToSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

// Sample `index` as four little-endian bytes; callers keep index below size/4.
int32_t Pcm32At(const std::vector<uint8_t>& bytes, size_t index)
{
    const size_t at = index * 4;
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
                                | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24);
}

} // namespace

Listener::Listener()
    : soundProcessor(AppConfiguration::SoundProcessingSettings(), AppConfiguration::ListenDuration(),
                     AppConfiguration::NormalListenTimeout(), AppConfiguration::LongerListenTimeout(), false)
{
    // Raised on the setter's thread.
    settingsConnection = ParloraApplicationSettings::SettingsChanged().connect([this](SettingsProperty property) {
        // Only the longer-listening setting is acted on. The scoped connection disconnects this
        // handler when the listener is destroyed.
        if (property == SettingsProperty::LongerListening)
            UpdateLongerListening();
    });
}

Listener::~Listener() = default;

QCoro::Task<> Listener::InitializeAsync()
{
    const auto mic = Microphone::Instance();
    // Without a microphone nothing is connected, so no buffers ever arrive.
    if (!mic)
        co_return;
    // Requires that a shared_ptr already holds the listener.
    const auto self = shared_from_this();   // alive across the wait
    {
        std::lock_guard lock(stateLock);
        microphone = mic;
    }
    UpdateLongerListening();
    co_await mic->TryInitialize();

    // The handlers hold only a weak reference, so the signals do not keep the listener alive;
    // after it is gone they do nothing.
    std::weak_ptr<Listener> weak = weak_from_this();
    bufferConnection = mic->BufferReady.connect([weak](Microphone&, const PlatformPCL::Sound::BufferReadyArgs& args) {
        if (auto listener = weak.lock())
            listener->OnBufferReady(args);
    });
    stateConnection = Gamelogic::StateManager::Instance().StateChanged.connect([weak](Gamelogic::StateManager&) {
        if (auto listener = weak.lock())
            listener->UpdateListenerState();
    });
    // The detector's rate follows the microphone's format as read after initialization.
    soundProcessor.ChangeSoundProcessingSampleRate(mic->GetWaveSoundFormat().SampleRate);
    soundProcessor.SetActive(true);
}

void Listener::StartListener()
{
    // Clears any speech heard earlier and the talk animation kept by FlushTalkAnimation.
    soundProcessor.Clear();
    pauseListener = false;
    {
        std::lock_guard lock(stateLock);
        stoppedTalkAnimation.reset();
    }
    UpdateListenerState();
}

void Listener::StopListener()
{
    // exchange returns the old value, so a second stop returns without touching the microphone.
    if (pauseListener.exchange(true))
        return;
    UpdateListenerState();
}

void Listener::ResumeListener()
{
    pauseListener = false;
    UpdateListenerState();
}

bool Listener::ShouldListen() const
{
    if (pauseListener)
        return false;
    const auto state = Gamelogic::StateManager::Instance().CurrentState();
    // With no current state there is nothing to listen for.
    return state && state->ShouldListen();
}

void Listener::UpdateListenerState()
{
    const bool listen = ShouldListen();
    if (const auto mic = CurrentMicrophone())
        SwitchMicrophone(*mic, listen);
    if (listen)
        return;
    // The speech heard so far goes unanswered: the pose ends. The field keeps the
    // animation, so the speech's next block does not start another.
    std::shared_ptr<Parlora::Animations::IListenAnimation> animation;
    {
        std::lock_guard lock(stateLock);
        animation = listenAnimation;
    }
    if (animation)
        animation->StopListening();
}

void Listener::SwitchMicrophone(Microphone& mic, bool listen)
{
    const auto current = mic.State();
    try {
        // Any other pairing of wish and state, such as listening while Started, leaves the
        // microphone alone.
        if (listen && current == MicrophoneState::Ready) {
            mic.Start();
        } else if (listen && current == MicrophoneState::Error) {
            // The device was lost before the start or while listening was off.
            mic.Restart();
        } else if (!listen && (current == MicrophoneState::Started || current == MicrophoneState::Error)) {
            // In Error the microphone may be waiting for its device to come back: the stop
            // ends that too.
            mic.Stop();
        }
    } catch (const std::exception& e) {
        // The microphone changed state between the test and the call.
        Logger::WarnT("Listener", e, "Could not switch the microphone");
    }
}

void Listener::ResetProcessorSampleRateToMicrophone()
{
    if (const auto mic = CurrentMicrophone())
        soundProcessor.ChangeSoundProcessingSampleRate(mic->GetWaveSoundFormat().SampleRate);
}

void Listener::UpdateLongerListening()
{
    soundProcessor.UpdateLongerListening(ParloraApplicationSettings::LongerListening());
}

bool Listener::CanFlushAnimation() const
{
    // The state manager always exists here, so a clip may always be closed with speech.
    return true;
}

std::shared_ptr<Parlora::Animations::ITalkAnimation> Listener::FlushTalkAnimation()
{
    const auto state = Gamelogic::StateManager::Instance().CurrentState();
    const auto factory = state ? state->TalkAnimationFactory() : nullptr;
    // With no detected sound or no factory, it returns null and stoppedTalkAnimation keeps its old
    // value.
    if (!soundProcessor.DidDetectSound() || !factory)
        return nullptr;
    auto talk = factory->NewTalkAnimation();
    std::lock_guard lock(stateLock);
    // Kept until the next StartListener resets it.
    stoppedTalkAnimation = talk;
    return talk;
}

// Capture thread.
void Listener::OnBufferReady(const PlatformPCL::Sound::BufferReadyArgs& args)
{
    const auto engine = Engine::Instance();
    // With no engine, kill is false.
    const bool kill = engine && engine->ShouldKillListener();
    const int64_t now = Runtime::Clock::Current()->SteadyMs();
    // Only a change in the kill state is acted on, and the block that brings the change is
    // dropped. Going deaf drops the pending bytes and the detector's state. Hearing again waits
    // ListenAgainDelay: a change seen at 12000 ms allows blocks from 12500 ms on.
    if (kill != suppressListener) {
        suppressListener = kill;
        if (kill) {
            DropPendingBytes();
            soundProcessor.Clear();
        } else {
            listenAgainTime = now + ListenAgainDelay.count();
        }
        return;
    }
    // listenAgainTime starts at INT32_MIN, so the first blocks pass.
    if (suppressListener || now < listenAgainTime)
        return;

    // The microphone was stored before this handler was connected.
    const auto format = CurrentMicrophone()->GetWaveSoundFormat();
    // 16000 Hz, mono, 16-bit gives 32000 bytes per second, so a block is handed on once more than
    // 8000 bytes have gathered.
    const int64_t bytesPerSecond = int64_t{format.SampleRate} * format.Channels * format.BitsPerSample / 8;
    if (bytesPerSecond <= 0)
        return;   // no format: nothing to measure the block by
    if (format.SampleRate != soundProcessor.SampleRate()) {
        // The device was reopened at another rate: nothing of the old one is kept.
        DropPendingBytes();
        soundProcessor.ChangeSoundProcessingSampleRate(format.SampleRate);
    }
    std::vector<uint8_t> block;
    {
        std::lock_guard lock(memoryStreamLock);
        // BytesRecorded is clamped to between 0 and the buffer's size.
        const auto count = std::min(static_cast<size_t>(std::max(args.BytesRecorded, 0)), args.Buffer.size());
        memoryStream.insert(memoryStream.end(), args.Buffer.begin(), args.Buffer.begin() + static_cast<ptrdiff_t>(count));
        if (static_cast<double>(memoryStream.size()) / static_cast<double>(bytesPerSecond) <= BlockSeconds)
            return;
        // swap hands the bytes out and leaves the stream empty, so processing runs outside the
        // lock.
        block.swap(memoryStream);
    }
    try {
        ProcessBuffer(block);
    } catch (const std::exception& e) {
        // Nothing may escape into the capture component; the speech is dropped and
        // listening goes on.
        Logger::ErrorT("Listener", e, "Could not answer the speech");
        soundProcessor.Clear();
    }
}

// Capture thread.
void Listener::ProcessBuffer(const std::vector<uint8_t>& bytes)
{
    // Samples are read as 16-bit little-endian.
    const auto samples = ToSamples(bytes);
    // Paused, or a state that does not listen: the block never reaches the detector.
    if (pauseListener)
        return;
    const auto state = Gamelogic::StateManager::Instance().CurrentState();
    if (!state || !state->ShouldListen())
        return;
    const auto listenFactory = state->ListenAnimationFactory();
    const auto talkFactory = state->TalkAnimationFactory();
    const auto speechAnimation = state->SpeechAnimation();

    soundProcessor.AddData(samples);
    if (!soundProcessor.DidDetectSound()) {
        // No speech: the pose is quit (not stopped) and the field is cleared, so the next speech
        // starts a new one.
        QuitListenAnimation(false);
        return;
    }

    bool startListening = false;
    std::shared_ptr<Parlora::Animations::IListenAnimation> listening;
    {
        std::lock_guard lock(stateLock);
        // Only one listen animation per speech. Without a factory there is no pose, but the speech
        // is still tracked.
        if (!listenAnimation && listenFactory) {
            listenAnimation = listenFactory->NewListenAnimation();
            listenAnimation->SetAnimationListener(shared_from_this());
            startListening = true;
        }
        listening = listenAnimation;
    }
    // The engine takes it on its next tick.
    if (startListening)
        listening->PlayAnimation();
    if (!soundProcessor.ShouldStopRecording())
        return;

    // The speech is over: the pose ends through StopListening.
    QuitListenAnimation(true);
    if (speechAnimation)
        speechAnimation->SpeechStarted();
    if (talkFactory) {
        // Reads, shifts and clears the speech.
        talkFactory->NewTalkAnimation()->PlayAnimation();
    } else {
        // Nothing answers it: forget it and wait for the next speech.
        soundProcessor.Clear();
    }
}

void Listener::DropPendingBytes()
{
    std::lock_guard lock(memoryStreamLock);
    memoryStream.clear();
}

void Listener::QuitListenAnimation(bool stopListening)
{
    std::shared_ptr<Parlora::Animations::IListenAnimation> animation;
    {
        std::lock_guard lock(stateLock);
        // Taking the pointer out under the lock lets only one caller end a given animation; the
        // calls run outside the lock.
        animation = std::exchange(listenAnimation, nullptr);
    }
    if (!animation)
        return;
    if (stopListening)
        animation->StopListening();
    else
        animation->Quit();
}

std::shared_ptr<Microphone> Listener::CurrentMicrophone() const
{
    std::lock_guard lock(stateLock);
    return microphone;
}

std::vector<float> Listener::Pcm32bitToFloatArray(const std::vector<uint8_t>& bytes)
{
    std::vector<float> result(bytes.size() / 4);
    // ldexp by -31 divides by 2^31: 2^30 gives 0.5, and INT32_MIN gives -1.0.
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<float>(std::ldexp(static_cast<double>(Pcm32At(bytes, i)), -31));
    return result;
}

std::vector<int16_t> Listener::Pcm32bitToShortArray(const std::vector<uint8_t>& bytes, int32_t step)
{
    std::vector<int16_t> result;
    // A step of zero or less gives an empty result.
    if (step <= 0)
        return result;
    // Step 2 over 8 samples takes samples 0, 2, 4 and 6.
    for (size_t i = 0; i < bytes.size() / 4; i += static_cast<size_t>(step))
        result.push_back(static_cast<int16_t>(std::ldexp(static_cast<double>(Pcm32At(bytes, i)), -31) * 32767));
    return result;
}

} // namespace Veltrix::Core::Sound
