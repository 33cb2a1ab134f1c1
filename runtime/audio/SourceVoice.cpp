/*
 * Drives one OpenAL source for a voice that holds at most one queued buffer. Most public methods
 * take the device lock and first call UpdateLocked, which polls the source's state and offset to
 * advance the played-frame count and, once the source stops on its own, stores the buffer's id for
 * TakeEndedLocked. When the device moves to another output, ReleaseSourceLocked and RebuildLocked
 * carry the queued buffer to a new source at its last seen offset.
 */
#include "runtime/audio/SourceVoice.h"

#include "runtime/Exceptions.h"
#include "runtime/audio/internal/AudioDevice.h"

#include <algorithm>
#include <string>

namespace Runtime::Audio {

using Internal::AudioDevice;

namespace {

[[noreturn]] void ThrowInvalidBuffer(const std::string& why)
{
    throw PlatformException(HResults::InvalidArg, "SubmitSourceBuffer: " + why);
}

} // namespace

// Under the device's lock (the one that made `source`).
SourceVoice::SourceVoice(Private, std::shared_ptr<AudioDevice> device, const WaveFormat& format, unsigned int source)
    : m_device(std::move(device)), m_format(format), m_source(source),
      m_sourceGeneration(m_device->OutputGenerationLocked())
{
}

SourceVoice::~SourceVoice()
{
    AudioDevice::Lock lock(*m_device);
    // Its name may now be another voice's source on the new output: left alone.
    if (m_sourceGeneration != m_device->OutputGenerationLocked())
        return;
    ReleaseSourceLocked();
}

std::uint64_t SourceVoice::SubmitSourceBuffer(const AudioBuffer& buffer)
{
    if (!buffer.Data || buffer.Data->empty())
        ThrowInvalidBuffer("the buffer holds no samples");
    if (buffer.Data->size() % m_format.BlockAlign != 0)
        ThrowInvalidBuffer("the data is not a whole number of sample frames");
    // The buffer is checked before the lock is taken; for example, 1000 bytes at a BlockAlign of 4
    // give 250 frames.
    const auto frames = static_cast<std::uint32_t>(buffer.Data->size() / m_format.BlockAlign);
    if (buffer.PlayBegin >= frames)
        ThrowInvalidBuffer("PlayBegin lies beyond the data");
    if (buffer.LoopCount != 0 && buffer.LoopCount != AudioBuffer::LoopInfinite)
        ThrowInvalidBuffer("only endless loops are supported");
    const bool looping = buffer.LoopCount != 0;
    // Without a LoopLength the loop runs to the end of the data, and LoopBegin 100 with LoopLength
    // 50 gives loopEnd 150; only a looping buffer has its loop checked.
    const std::uint32_t loopEnd = buffer.LoopLength == 0 ? frames : buffer.LoopBegin + buffer.LoopLength;
    if (looping && (buffer.LoopBegin >= loopEnd || loopEnd > frames))
        ThrowInvalidBuffer("the loop lies outside the data");

    AudioDevice::Lock lock(*m_device);
    // Polling first lets a buffer that has already played out count as ended and free the slot
    // before the queued test.
    UpdateLocked();
    if (m_queued)
        throw PlatformException(HResults::IllegalMethodCall, "SubmitSourceBuffer: a buffer is already queued");

    const ALuint alBuffer = m_device->BufferFor(buffer.Data, m_format, looping ? buffer.LoopBegin : 0, looping ? loopEnd : 0);
    // A source takes a new buffer only when stopped; rewinding leaves it in its initial
    // state, which a stopped source that played before would not be in.
    alSourceRewind(m_source);
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(alBuffer));
    alSourcei(m_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    // Playback starts at PlayBegin, and m_lastOffset starts there too, so frames before it never
    // count as played.
    alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(buffer.PlayBegin));
    AudioDevice::Check("alSourcei");

    m_queued = buffer.Data;
    m_queuedId = m_nextId++;
    m_frames = frames;
    m_looping = looping;
    m_loopBegin = looping ? buffer.LoopBegin : 0;
    m_loopEnd = looping ? loopEnd : frames;
    m_lastOffset = buffer.PlayBegin;
    // A started voice plays the new buffer at once and wakes the service thread, which sleeps
    // while no voice plays.
    if (m_started) {
        alSourcePlay(m_source);
        m_device->WakeLocked();
    }
    return m_queuedId;
}

void SourceVoice::Start()
{
    AudioDevice::Lock lock(*m_device);
    UpdateLocked();
    // This is set even with nothing queued, so a later submit plays at once.
    m_started = true;
    if (!m_queued)
        return;
    alSourcePlay(m_source);
    AudioDevice::Check("alSourcePlay");
    m_device->WakeLocked();
}

void SourceVoice::Stop()
{
    AudioDevice::Lock lock(*m_device);
    UpdateLocked();
    m_started = false;
    // Pausing rather than stopping keeps the offset for Start and keeps UpdateLocked from taking
    // the pause for the buffer's end.
    if (m_queued)
        alSourcePause(m_source);
}

void SourceVoice::FlushSourceBuffers()
{
    AudioDevice::Lock lock(*m_device);
    UpdateLocked();
    // Detaching records no ended id, so no BufferEnd follows, and m_samplesPlayed is left as it
    // was.
    DetachLocked();
}

void SourceVoice::ExitLoop()
{
    AudioDevice::Lock lock(*m_device);
    UpdateLocked();
    if (!m_queued || !m_looping)
        return;
    // With looping off, the source plays on to its end and stops, and UpdateLocked reports that
    // end.
    alSourcei(m_source, AL_LOOPING, AL_FALSE);
    m_looping = false;
}

void SourceVoice::SetVolume(float volume)
{
    const float gain = std::clamp(volume, 0.0f, MaxVolume);
    AudioDevice::Lock lock(*m_device);
    alSourcef(m_source, AL_GAIN, gain);
    m_volume = gain;
}

float SourceVoice::Volume() const
{
    AudioDevice::Lock lock(*m_device);
    return m_volume;
}

VoiceState SourceVoice::GetState()
{
    AudioDevice::Lock lock(*m_device);
    UpdateLocked();
    return {m_queued ? 1u : 0u, m_samplesPlayed, m_queued ? m_lastOffset : 0u};
}

void SourceVoice::UpdateLocked()
{
    if (!m_queued)
        return;
    ALint state = AL_INITIAL;
    ALint offset = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    // Stop pauses and Flush detaches, so a stopped state here means the source ran to its end.
    if (state == AL_STOPPED) {
        // Played to its end: the count of this stream is complete and starts again.
        m_samplesPlayed = 0;
        m_endedBuffer = m_queuedId;
        DetachLocked();
        return;
    }
    if (state != AL_PLAYING && state != AL_PAUSED)
        return;
    const auto now = static_cast<std::uint32_t>(offset);
    // A backward move counts as one trip round the loop: with a loop of 100..150, a last offset of
    // 140 and a current one of 110, the count grows by (150-140)+(110-100)=20.
    if (now >= m_lastOffset)
        m_samplesPlayed += now - m_lastOffset;
    else   // went round the loop since the last look
        m_samplesPlayed += (m_loopEnd - m_lastOffset) + (now - m_loopBegin);
    m_lastOffset = now;
}

std::optional<std::uint64_t> SourceVoice::TakeEndedLocked()
{
    // The slot is cleared as it is read, so each ended id is handed out once.
    return std::exchange(m_endedBuffer, std::nullopt);
}

bool SourceVoice::IsPlayingLocked() const
{
    return m_started && m_queued;
}

void SourceVoice::ReleaseSourceLocked()
{
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    m_source = 0;
}

void SourceVoice::RebuildLocked()
{
    try {
        // The new source gets the current generation, so the destructor will release it; gain,
        // buffer, loop and last offset are restored, and it plays only if the voice was started.
        m_source = m_device->NewSource();
        m_sourceGeneration = m_device->OutputGenerationLocked();
        alSourcef(m_source, AL_GAIN, m_volume);
        if (!m_queued)
            return;
        const ALuint buffer = m_device->BufferFor(m_queued, m_format, m_looping ? m_loopBegin : 0, m_looping ? m_loopEnd : 0);
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
        alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(m_lastOffset));
        if (m_started)
            alSourcePlay(m_source);
        AudioDevice::Check("alSourcePlay");
    } catch (const std::exception&) {
        // The new output would not take it: the buffer ends here, as on a lost output.
        if (m_queued) {
            m_endedBuffer = m_queuedId;
            m_samplesPlayed = 0;
            DetachLocked();
        }
    }
}

void SourceVoice::DetachLocked()
{
    if (!m_queued)
        return;
    // The buffer is unbound from the source before the voice drops its shared data.
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_queued.reset();
    m_looping = false;
}

} // namespace Runtime::Audio
