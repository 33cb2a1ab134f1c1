#pragma once

#include "runtime/audio/AudioTypes.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <mutex>

namespace Runtime::Audio {
class SourceVoice;
}

namespace Veltrix::Core::Sound {

class SoundEffect;
class SoundEffectInstance;
class SoundVoicePoolTestAccess;

using SoundEffectInstanceDelegate = boost::signals2::signal<void(SoundEffectInstance& instance)>;

// One playing occurrence of a SoundEffect. While it plays it holds a source voice taken
// from a process-wide pool of idle voices per wave format (or made when none is idle);
// a stopped voice rejoins the pool 100 ms later. Made by SoundEffect::CreateInstance; a
// playing instance stays alive until it stops, also when nobody else holds it.
//
// Thread-safe: one lock of the instance serialises Play, Resume, Stop, StopLooping, Pause,
// Dispose and the end of the sound. The events are raised on the calling thread, except
// OnStop at the natural end of the sound, which comes from the audio engine's service
// thread. OnStop is raised while the instance still reads as playing (with Stop, its
// voice still sounding), and under that lock, so handlers may call back into the
// instance from the same thread; the other events are raised after it is released.
class SoundEffectInstance : public std::enable_shared_from_this<SoundEffectInstance> {
public:
    static std::shared_ptr<SoundEffectInstance> Create(std::shared_ptr<SoundEffect> effect);

    // Plays from PlayStart; false (and no event) when already playing. Fails with
    // InvalidOperationException "Invalid state, SoundEffectInstance has no soundeffect"
    // without an effect, and with the engine's PlatformException when the sound cannot
    // be played; the instance is then not playing.
    bool Play();
    // Plays a paused instance on from where it was paused and raises OnResume; false (and
    // no event) when it is not paused. It loops again only when it was looping at the pause.
    bool Resume();
    void Stop();
    // Leaves the loop; the rest of the sound after the loop plays out.
    void StopLooping();
    // Silences a playing instance and keeps its place in the sound for Resume.
    void Pause();
    void Dispose();

    float Volume() const;
    void SetVolume(float value);
    // Seconds; ignored while playing. The loop is cut to fit the sound; a negative
    // duration loops to the end.
    float LoopStart() const;
    void SetLoopStart(float seconds);
    float LoopDuration() const;
    void SetLoopDuration(float seconds);
    // Seconds; only while not playing and with an effect. PlayDuration is kept but does
    // not limit playback.
    float PlayStart() const;
    void SetPlayStart(float seconds);
    float PlayDuration() const;
    void SetPlayDuration(float seconds);

    bool IsPlaying() const;
    bool IsLooping() const;
    bool Record() const;
    void SetRecord(bool value);
    std::shared_ptr<SoundEffect> Effect() const;

    // Seconds into the sound (loop repeats folded back into the loop); 0 when not playing.
    float Position() const;
    // Seconds the voice has played; -1 without an effect or a voice.
    float PlayedDuration() const;

    SoundEffectInstanceDelegate OnPlay;
    SoundEffectInstanceDelegate OnStop;
    SoundEffectInstanceDelegate OnPause;
    SoundEffectInstanceDelegate OnResume;
    SoundEffectInstanceDelegate OnLoopStop;

private:
    friend class SoundVoicePoolTestAccess;
    struct Private {};

public:
    SoundEffectInstance(Private, std::shared_ptr<SoundEffect> effect);

private:
    // For tests, through SoundVoicePoolTestAccess.
    static void ClearVoicePool();
    static std::size_t IdleVoices(const Runtime::Audio::WaveFormat& format);
    std::shared_ptr<Runtime::Audio::SourceVoice> HeldVoice() const;

    int SampleRate() const;
    // Starts the effect (below) and then raises `event`.
    bool StartAndRaise(bool resume, SoundEffectInstanceDelegate& event);
    // Under the instance lock: starts the effect from PlayStart, or from the pause
    // position when resuming; false when that is not possible now.
    bool Start(bool resume);
    // Under the pool lock: a voice for the effect's format, from the pool or new.
    void EnsureVoice(const Runtime::Audio::WaveFormat& format);
    // Under the pool lock: silences the held voice and returns it to the pool after the
    // delay; false when no voice was held.
    bool PoolVoice();
    // Audio engine's service thread.
    void OnBufferEnd(const Runtime::Audio::SourceVoice* endedVoice, std::uint64_t bufferId);
    void Raise(SoundEffectInstanceDelegate& event);

    // The instance lock; it is re-entered by OnStop handlers that call back.
    std::recursive_mutex operationMutex;
    bool stopping = false;

    // Guarded by mutex.
    mutable std::mutex mutex;
    std::shared_ptr<SoundEffect> effect;
    bool isPlaying = false;
    bool isPaused = false;
    bool isLooping = false;
    float volume = 1.0f;
    int loopStart = 0;
    int loopDuration = 0;
    std::uint32_t pausePosition = 0;
    bool loopingAtPause = false;
    int audioSamples = 0;
    int playStart = 0;
    int playDuration = 0;
    bool record = false;

    // Guarded by the pool lock.
    std::shared_ptr<Runtime::Audio::SourceVoice> voice;
    boost::signals2::scoped_connection bufferEndConnection;
    std::uint64_t bufferId = 0;
    std::uint64_t voiceStateStartPosition = 0;
};

} // namespace Veltrix::Core::Sound
