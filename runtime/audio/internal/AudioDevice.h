#pragma once

#include "runtime/audio/AudioTypes.h"
#include "runtime/clock/RetryBackoff.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace Runtime::Audio {
class SourceVoice;
}

namespace Runtime::Audio::Internal {

// One OpenAL device with one context: the engine's output. Every AL call for it is made
// under a Lock, which also makes its context the calling thread's (two engines may live
// side by side, so the process-wide current context is never used).
//
// The device keeps the voices made on it, so that one service pass can bring their
// counters up to date and raise the buffer ends they noticed, and the AL buffers made
// from shared sample data, so that data played again is not copied again.
//
// An output device keeps playing through the sound server's comings and goings. Without
// any output at the start it plays into a stand-in (a loopback device that the service
// pass renders in real time, so voices play out and end as they would), and when the
// output reports that it was disconnected (the server went away) the old device stays
// silent. In both cases the service pass opens the default output again and moves every
// voice onto it: the first attempt right away (at the next CheckInterval), and each one
// that fails doubles the wait before the next, up to MaxRetryInterval, so a machine without
// sound is not asked for its cards (which the sound library reports on stderr) every
// second; an output that comes back starts the schedule afresh. The first loss and the
// return are logged once each, and raised through the output handler; each attempt that
// fails is a debug line naming the wait before the next. ALSA, which OpenAL tries when no
// sound server answers, speaks into the log at the first attempt and is quiet at the later
// ones; each retry has it read its configuration again, so a sound server that started
// after the app becomes its output.
//
// An output on which no voice has played for RestAfter rests (ALC_SOFT_pause_device): the
// mixer and the sound server's stream stop until the next voice starts, so a silent app
// does not mix silence. The wait lets what was mixed last play out first.
class AudioDevice {
public:
    static constexpr auto CheckInterval = std::chrono::seconds(1);
    static constexpr auto MaxRetryInterval = std::chrono::seconds(60);
    static constexpr auto RestAfter = std::chrono::seconds(1);

    static std::shared_ptr<AudioDevice> OpenDefault(std::uint32_t sampleRate, std::uint16_t channels);
    static std::shared_ptr<AudioDevice> OpenLoopback(std::uint32_t sampleRate, std::uint16_t channels);
    ~AudioDevice();

    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    class Lock {
    public:
        explicit Lock(AudioDevice& device);
        // Leaves no context current: a thread that ends holding one would keep it alive.
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::unique_lock<std::mutex> m_lock;
    };

    // Throws PlatformException naming `call` when the last AL call failed. Under a Lock.
    static void Check(const char* call);

    // A new AL source set up to play its buffer as it is (no position, distance or
    // panning). PlatformException when none can be made. Under a Lock.
    ALuint NewSource();

    // The AL buffer holding `data` in `format` with the loop points [loopBegin, loopEnd)
    // (0, 0 for none); made on first use. Under a Lock.
    ALuint BufferFor(const SampleData& data, const WaveFormat& format, std::uint32_t loopBegin, std::uint32_t loopEnd);

    // Under the Lock that made the voice's source, so that a move to another output
    // (MoveToLocked) takes the voice along.
    void RegisterLocked(const std::shared_ptr<SourceVoice>& voice);
    // Which output the sources made now belong to: it changes with every move to another
    // output, whose context took the older sources with it. Under a Lock.
    std::uint64_t OutputGenerationLocked() const { return m_outputGeneration; }
    // Whether voices are heard where they play: not while they play into the stand-in, nor
    // once the output was found disconnected; a loopback device's output is what Render
    // returns. Under a Lock.
    bool HasOutputLocked() const { return m_loopback || (!m_standIn && !m_lost); }
    // Called on the service thread, outside the lock, with false when the output is found
    // lost and true when one is opened again. Set before the service thread starts.
    void SetOutputHandler(std::function<void(bool hasOutput)> handler) { m_outputHandler = std::move(handler); }
    // Under a Lock.
    void SetListenerGain(float gain);
    float ListenerGain() const { return m_listenerGain; }

    // Brings every voice up to date and raises the buffer ends found, outside the lock.
    // Returns whether a voice is still playing. On the service or rendering thread.
    bool Service();
    // A voice has started: wakes the resting output and the service thread. Under a Lock.
    void WakeLocked();
    // Blocks until a voice may be playing (after Wake) or Interrupt. Service thread.
    void WaitForWork(bool anyPlaying);
    void Interrupt();

    // Loopback devices: renders `frames` frames of interleaved float samples. Under a Lock.
    void Render(float* out, std::uint32_t frames);
    bool IsLoopback() const { return m_loopback; }

private:
    struct Private {};

public:
    AudioDevice(Private, ALCdevice* device, bool loopback);

private:
    static std::shared_ptr<AudioDevice> Open(ALCdevice* device, bool loopback, const std::vector<ALCint>& attributes);
    static std::shared_ptr<AudioDevice> OpenStandIn(std::uint32_t sampleRate, std::uint16_t channels);
    static std::vector<ALCint> OutputAttributes(std::uint32_t sampleRate);

    // Service thread: renders the stand-in up to now, and opens the output again when it is
    // missing and the time for a check has come.
    void KeepOutput();
    // Service thread, outside the lock: opens the default output and moves every voice onto
    // it; false when it cannot be opened.
    bool ReopenOutput();
    bool NeedsOutputLocked();
    void RenderStandInLocked(std::chrono::steady_clock::time_point now);
    // Service thread, under a Lock: lets the output rest once nothing has sounded for
    // RestAfter; `sounding` says whether a voice plays or just ended.
    void RestWhenSilentLocked(bool sounding, std::chrono::steady_clock::time_point now);
    // Under a Lock: puts `voices` (every live voice) on `device` with `context` in place of
    // the old ones.
    void MoveToLocked(ALCdevice* device, ALCcontext* context, const std::vector<std::shared_ptr<SourceVoice>>& voices);

    struct CachedBuffer {
        ALuint Buffer = 0;
        std::weak_ptr<const std::vector<std::uint8_t>> Data;
    };
    using BufferKey = std::tuple<const void*, ALenum, std::uint32_t, std::uint32_t, std::uint32_t>;
    void DropUnusedBuffers();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_interrupted = false;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_loopback = false;
    float m_listenerGain = 1.0f;
    // Output devices only: the sample rate the output is opened with.
    std::uint32_t m_sampleRate = 0;
    bool m_standIn = false;            // playing into the stand-in
    bool m_lost = false;               // the output reported it was disconnected
    std::uint64_t m_outputGeneration = 0;
    bool m_canRest = false;            // the output device can be paused
    bool m_resting = false;            // paused while nothing plays
    std::chrono::steady_clock::time_point m_lastSound;   // a voice last started or played
    // When the service pass next looks at the output, and the waits after failed attempts
    // to open it (checks come every CheckInterval, so the wait after the first failure is
    // twice that): set before the service thread starts, then used by it alone.
    std::chrono::steady_clock::time_point m_nextCheck;
    RetryBackoff m_retry{2 * CheckInterval, MaxRetryInterval};
    std::chrono::steady_clock::time_point m_rendered;   // the stand-in's rendered time
    std::vector<float> m_standInSamples;
    std::map<BufferKey, CachedBuffer> m_buffers;
    std::vector<std::weak_ptr<SourceVoice>> m_voices;
    std::function<void(bool)> m_outputHandler;
};

// The AL buffer format of a wave format; 0 when AL cannot play it.
ALenum AlFormatOf(const WaveFormat& format);

} // namespace Runtime::Audio::Internal
