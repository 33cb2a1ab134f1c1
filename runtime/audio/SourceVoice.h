#pragma once

#include "runtime/audio/AudioTypes.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace Runtime::Audio {

namespace Internal {
class AudioDevice;
}

// A voice that plays buffers of one wave format into its engine's output (an OpenAL
// source). It plays one buffer at a time: Submit, Start, and BufferEnd once the buffer
// has played to its end. Made by AudioEngine::CreateSourceVoice. Thread-safe.
class SourceVoice {
public:
    static constexpr float MaxVolume = 16.0f;

    ~SourceVoice();
    SourceVoice(const SourceVoice&) = delete;
    SourceVoice& operator=(const SourceVoice&) = delete;

    const WaveFormat& Format() const { return m_format; }

    // Queues `buffer`; a started voice plays it at once. Returns the id that BufferEnd
    // reports for it. PlatformException (HResults::InvalidArg) when the buffer is empty,
    // does not fit the format, or its play or loop region lies outside its data;
    // (HResults::IllegalMethodCall) while another buffer is queued.
    std::uint64_t SubmitSourceBuffer(const AudioBuffer& buffer);
    // Plays the queued buffer, and any submitted later, until Stop.
    void Start();
    // Holds the queued buffer where it is; Start continues from there.
    void Stop();
    // Drops the queued buffer without raising BufferEnd.
    void FlushSourceBuffers();
    // Leaves the loop of the playing buffer: the rest of it after the loop plays out.
    void ExitLoop();
    // Linear gain, limited to [0, MaxVolume]; applies at once.
    void SetVolume(float volume);
    float Volume() const;
    VoiceState GetState();

    // Raised with the buffer's id once it has played to its end, on the engine's service
    // thread (the rendering thread of a loopback engine), never under the engine's lock.
    boost::signals2::signal<void(std::uint64_t bufferId)> BufferEnd;

private:
    friend class AudioEngine;
    friend class Internal::AudioDevice;
    struct Private {};

public:
    SourceVoice(Private, std::shared_ptr<Internal::AudioDevice> device, const WaveFormat& format, unsigned int source);

private:
    // Under the device's lock: brings the played count up to date and notices the end of
    // the queued buffer (whose id then waits in m_endedBuffer for the next service pass).
    void UpdateLocked();
    // Under the device's lock: the ended buffer's id, once.
    std::optional<std::uint64_t> TakeEndedLocked();
    bool IsPlayingLocked() const;
    void DetachLocked();
    // Under the device's lock, when the device moves to another output: the old source
    // is deleted, then a new one takes up the queued buffer where it was.
    void ReleaseSourceLocked();
    void RebuildLocked();

    std::shared_ptr<Internal::AudioDevice> m_device;
    const WaveFormat m_format;
    unsigned int m_source;   // the AL source name; guarded by the device's lock
    // The output m_source was made on. A voice whose last owner let go while the device
    // moved to another output missed the move: its source went with the old context.
    std::uint64_t m_sourceGeneration;

    // Guarded by the device's lock.
    SampleData m_queued;            // the data of the queued buffer, null when none
    std::uint64_t m_queuedId = 0;
    std::uint64_t m_nextId = 1;
    std::uint32_t m_frames = 0;     // frames of the queued buffer
    std::uint32_t m_loopBegin = 0;
    std::uint32_t m_loopEnd = 0;
    bool m_looping = false;
    std::uint32_t m_lastOffset = 0;
    std::uint64_t m_samplesPlayed = 0;
    bool m_started = false;
    float m_volume = 1.0f;
    std::optional<std::uint64_t> m_endedBuffer;
};

} // namespace Runtime::Audio
