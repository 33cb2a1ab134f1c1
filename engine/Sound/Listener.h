#pragma once

#include "engine/SoundProcessing/SoundProcessor.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace PlatformPCL::Sound {
class Microphone;
struct BufferReadyArgs;
}

namespace Veltrix::Parlora::Animations {
class IListenAnimation;
class ITalkAnimation;
}

namespace Veltrix::Core::Sound {

// The character's ear: takes the microphone's sound, notices speech and makes the
// character listen and answer. The engine creates one at set-up, initialises it once,
// starts it unless the engine is stopped, and stops it when the engine stops.
//
// Captured sound is cut into blocks of just over a quarter second for the speech
// detector. When speech starts the current game state's listen animation plays; when it
// ends its talk animation, which reads the speech through ReadSPData. The listener is
// deaf while an animation that kills listening plays (the talk animation does) and for
// ListenAgainDelay after.
//
// Threads: captured sound arrives on the capture thread, which also builds and requests
// the animations; the switches (Start/Stop/Resume, state changes) come from the UI
// thread. Held by std::shared_ptr.
class Listener : public std::enable_shared_from_this<Listener> {
public:
    static constexpr std::chrono::milliseconds ListenAgainDelay{500};

    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Connects the microphone when there is one and makes the detector ready. The
    // microphone is not started here.
    QCoro::Task<> InitializeAsync();
    // Listens again from a clear start.
    void StartListener();
    // Stops listening until resumed or started again; does nothing while already stopped.
    void StopListener();
    // Listens again where it was.
    void ResumeListener();
    // Starts or stops the microphone as the pause and the game state want (bringing back a
    // device lost meanwhile); the listen pose ends while listening is not wanted.
    void UpdateListenerState();
    bool ShouldListen() const;

    bool IsPaused() const { return pauseListener; }
    bool DidDetectSound() const { return soundProcessor.DidDetectSound(); }
    bool ShouldStopRecording() const { return soundProcessor.ShouldStopRecording(); }
    SoundProcessing::SoundProcessor& CurrentSoundProcessor() { return soundProcessor; }

    // The speech in the character's voice; none when nothing was said.
    std::optional<std::vector<int16_t>> ReadSPData() { return soundProcessor.Read(); }
    void ClearSPBuffer() { soundProcessor.Clear(); }
    void ResetProcessorSampleRateToMicrophone();
    void UpdateLongerListening();

    // Whether the clip recorder may end a clip with the speech heard so far.
    bool CanFlushAnimation() const;
    // The talk animation for the speech heard so far, when there is speech and the game
    // state has a talk animation; it is not played. The clip recorder's thread.
    std::shared_ptr<Parlora::Animations::ITalkAnimation> FlushTalkAnimation();

    // 32-bit PCM as floats (each sample times 2^-31) and as every `step`-th sample in 16 bits.
    static std::vector<float> Pcm32bitToFloatArray(const std::vector<uint8_t>& bytes);
    static std::vector<int16_t> Pcm32bitToShortArray(const std::vector<uint8_t>& bytes, int32_t step);

private:
    void OnBufferReady(const PlatformPCL::Sound::BufferReadyArgs& args);
    void ProcessBuffer(const std::vector<uint8_t>& bytes);
    void QuitListenAnimation(bool stopListening);
    void SwitchMicrophone(PlatformPCL::Sound::Microphone& mic, bool listen);
    // The captured bytes not yet handed to the detector are dropped. Capture thread.
    void DropPendingBytes();
    std::shared_ptr<PlatformPCL::Sound::Microphone> CurrentMicrophone() const;

    SoundProcessing::SoundProcessor soundProcessor;

    mutable std::mutex stateLock;   // guards the members below it up to the byte buffer
    std::shared_ptr<PlatformPCL::Sound::Microphone> microphone;
    std::shared_ptr<Parlora::Animations::IListenAnimation> listenAnimation;
    std::shared_ptr<Parlora::Animations::ITalkAnimation> stoppedTalkAnimation;

    std::atomic<bool> pauseListener = false;
    // Capture thread only.
    bool suppressListener = false;
    int64_t listenAgainTime = INT32_MIN;

    std::mutex memoryStreamLock;
    std::vector<uint8_t> memoryStream;

    boost::signals2::scoped_connection settingsConnection;
    boost::signals2::scoped_connection bufferConnection;
    boost::signals2::scoped_connection stateConnection;
};

} // namespace Veltrix::Core::Sound
