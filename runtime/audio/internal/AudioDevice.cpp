#include "runtime/audio/internal/AudioDevice.h"

#include "runtime/Exceptions.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/audio/internal/AlsaLibrary.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>

namespace Runtime::Audio::Internal {

namespace {

// How often the service thread looks at playing voices: the latency of a buffer end, and
// the shortest loop whose every repeat the played count sees.
constexpr auto ServiceInterval = std::chrono::milliseconds(5);

std::string AlcErrorText(ALCdevice* device)
{
    const ALCenum error = alcGetError(device);
    const ALCchar* text = alcGetString(device, error);
    return text ? text : "unknown error";
}

bool CanPause(ALCdevice* device)
{
    return alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE;
}

} // namespace

ALenum AlFormatOf(const WaveFormat& format)
{
    const bool mono = format.Channels == 1;
    if (format.Channels != 1 && format.Channels != 2)
        return 0;
    if (format.BlockAlign != format.Channels * format.BitsPerSample / 8)
        return 0;
    if (format.FormatTag == WaveFormat::TagPcm && format.BitsPerSample == 8)
        return mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    if (format.FormatTag == WaveFormat::TagPcm && format.BitsPerSample == 16)
        return mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    if (format.FormatTag == WaveFormat::TagIeeeFloat && format.BitsPerSample == 32)
        return mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    return 0;
}

AudioDevice::AudioDevice(Private, ALCdevice* device, bool loopback) : m_device(device), m_loopback(loopback) {}

std::vector<ALCint> AudioDevice::OutputAttributes(std::uint32_t sampleRate)
{
    return {ALC_FREQUENCY, static_cast<ALCint>(sampleRate), 0};
}

std::shared_ptr<AudioDevice> AudioDevice::OpenDefault(std::uint32_t sampleRate, std::uint16_t channels)
{
    std::shared_ptr<AudioDevice> result;
    // What ALSA says at the first attempt explains a missing output in the log; at the
    // later ones it would only repeat it on stderr.
    AlsaLibrary::LogMessages();
    ALCdevice* device = alcOpenDevice(nullptr);
    AlsaLibrary::DropMessages();
    if (device) {
        result = Open(device, false, OutputAttributes(sampleRate));
        result->m_canRest = CanPause(device);
    } else {
        qWarning("No sound output could be opened: the app plays silently and keeps trying");
        result = OpenStandIn(sampleRate, channels);
    }
    result->m_sampleRate = sampleRate;
    result->m_lastSound = std::chrono::steady_clock::now();
    result->m_nextCheck = result->m_lastSound + CheckInterval;
    return result;
}

std::shared_ptr<AudioDevice> AudioDevice::OpenStandIn(std::uint32_t sampleRate, std::uint16_t channels)
{
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
        throw PlatformException(HResults::Fail, "alcLoopbackOpenDeviceSOFT: " + AlcErrorText(nullptr));
    auto result = Open(device, false,
                       {ALC_FORMAT_CHANNELS_SOFT, channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                        ALC_FLOAT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(sampleRate), 0});
    result->m_standIn = true;
    result->m_rendered = std::chrono::steady_clock::now();
    return result;
}

std::shared_ptr<AudioDevice> AudioDevice::OpenLoopback(std::uint32_t sampleRate, std::uint16_t channels)
{
    if (channels != 1 && channels != 2)
        throw ArgumentOutOfRangeException("channels");
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
        throw PlatformException(HResults::Fail, "alcLoopbackOpenDeviceSOFT: " + AlcErrorText(nullptr));
    // Float output without the limiter and HRTF, so rendered samples are the mix itself.
    return Open(device, true,
                {ALC_FORMAT_CHANNELS_SOFT, channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                 ALC_FREQUENCY, static_cast<ALCint>(sampleRate),
                 ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                 ALC_HRTF_SOFT, ALC_FALSE,
                 0});
}

std::shared_ptr<AudioDevice> AudioDevice::Open(ALCdevice* device, bool loopback, const std::vector<ALCint>& attributes)
{
    auto result = std::make_shared<AudioDevice>(Private{}, device, loopback);
    result->m_context = alcCreateContext(device, attributes.data());
    if (!result->m_context)
        throw PlatformException(HResults::Fail, "alcCreateContext: " + AlcErrorText(device));
    return result;
}

AudioDevice::~AudioDevice()
{
    if (m_context) {
        alcSetThreadContext(m_context);
        for (auto& [key, cached] : m_buffers)
            alDeleteBuffers(1, &cached.Buffer);
        alcSetThreadContext(nullptr);
        alcDestroyContext(m_context);
    }
    alcCloseDevice(m_device);
}

AudioDevice::Lock::Lock(AudioDevice& device) : m_lock(device.m_mutex)
{
    alcSetThreadContext(device.m_context);
}

AudioDevice::Lock::~Lock()
{
    alcSetThreadContext(nullptr);
}

ALuint AudioDevice::NewSource()
{
    ALuint source = 0;
    alGenSources(1, &source);
    Check("alGenSources");
    // Played as they are: no position, distance or panning of mono sources, and stereo
    // channels straight to the output's left and right.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(source, AL_MAX_GAIN, SourceVoice::MaxVolume);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        throw PlatformException(HResults::Fail, "alSourcei: the new voice could not be set up");
    }
    return source;
}

void AudioDevice::Check(const char* call)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return;
    const ALchar* text = alGetString(error);
    throw PlatformException(HResults::Fail, std::string(call) + ": " + (text ? text : "unknown error"));
}

ALuint AudioDevice::BufferFor(const SampleData& data, const WaveFormat& format, std::uint32_t loopBegin,
                              std::uint32_t loopEnd)
{
    const ALenum alFormat = AlFormatOf(format);
    const BufferKey key{data.get(), alFormat, format.SamplesPerSec, loopBegin, loopEnd};
    if (auto found = m_buffers.find(key); found != m_buffers.end()) {
        if (!found->second.Data.expired())
            return found->second.Buffer;
        // The data died and new data took its address.
        alDeleteBuffers(1, &found->second.Buffer);
        m_buffers.erase(found);
    }
    DropUnusedBuffers();

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    Check("alGenBuffers");
    alBufferData(buffer, alFormat, data->data(), static_cast<ALsizei>(data->size()),
                 static_cast<ALsizei>(format.SamplesPerSec));
    if (loopEnd > 0) {
        const ALint points[2] = {static_cast<ALint>(loopBegin), static_cast<ALint>(loopEnd)};
        alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        throw PlatformException(HResults::Fail, "alBufferData: the samples could not be loaded");
    }
    m_buffers.emplace(key, CachedBuffer{buffer, data});
    return buffer;
}

// A voice keeps the data of its queued buffer alive, so the buffers of data that died are
// attached to no source.
void AudioDevice::DropUnusedBuffers()
{
    std::erase_if(m_buffers, [](auto& entry) {
        if (!entry.second.Data.expired())
            return false;
        alDeleteBuffers(1, &entry.second.Buffer);
        return true;
    });
}

void AudioDevice::RegisterLocked(const std::shared_ptr<SourceVoice>& voice)
{
    std::erase_if(m_voices, [](const auto& weak) { return weak.expired(); });
    m_voices.push_back(voice);
}

void AudioDevice::SetListenerGain(float gain)
{
    alListenerf(AL_GAIN, gain);
    Check("alListenerf");
    m_listenerGain = gain;
}

bool AudioDevice::NeedsOutputLocked()
{
    if (m_loopback)
        return false;
    if (m_standIn || m_lost)
        return true;
    // ALC_EXT_disconnect: a device whose server went away stays disconnected for good;
    // its playing sources have stopped.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(m_device, ALC_CONNECTED, 1, &connected);
    if (connected == ALC_FALSE) {
        m_lost = true;
        qWarning("The sound output was lost: the app plays silently until it comes back");
    }
    return m_lost;
}

void AudioDevice::RenderStandInLocked(std::chrono::steady_clock::time_point now)
{
    // At most a tenth of a second at once: after an idle wait, a voice that just started
    // does not skip ahead.
    const auto elapsed = std::min<std::chrono::steady_clock::duration>(now - m_rendered, std::chrono::milliseconds(100));
    m_rendered = now;
    const auto frames = static_cast<std::uint32_t>(std::chrono::duration<double>(elapsed).count() * m_sampleRate);
    if (frames == 0)
        return;
    m_standInSamples.resize(std::size_t{frames} * 2);
    alcRenderSamplesSOFT(m_device, m_standInSamples.data(), static_cast<ALCsizei>(frames));
}

void AudioDevice::KeepOutput()
{
    const auto now = std::chrono::steady_clock::now();
    bool lostNow = false;
    {
        Lock lock(*this);
        if (m_standIn)
            RenderStandInLocked(now);
        if (now < m_nextCheck)
            return;
        m_nextCheck = now + CheckInterval;
        const bool hadOutput = HasOutputLocked();
        if (!NeedsOutputLocked())
            return;
        lostNow = hadOutput;
    }
    if (lostNow && m_outputHandler)
        m_outputHandler(false);
    if (ReopenOutput()) {
        m_retry.Succeeded();
        qInfo("The sound output is back");
        if (m_outputHandler)
            m_outputHandler(true);
        return;
    }
    const auto wait = m_retry.Failed();
    m_nextCheck = now + wait;
    qDebug("No sound output could be opened again: the next attempt in %lld s",
           static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
}

bool AudioDevice::ReopenOutput()
{
    // Opened outside the lock (the server may take a moment to answer); only this thread
    // replaces the device, so nothing else changes it meanwhile.
    AlsaLibrary::ForgetConfiguration();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    const std::vector<ALCint> attributes = OutputAttributes(m_sampleRate);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    // Voices whose last owner lets go meanwhile die after the lock is released.
    std::vector<std::shared_ptr<SourceVoice>> voices;
    {
        Lock lock(*this);
        for (const auto& weak : m_voices)
            if (auto voice = weak.lock())
                voices.push_back(std::move(voice));
        MoveToLocked(device, context, voices);
    }
    return true;
}

void AudioDevice::MoveToLocked(ALCdevice* device, ALCcontext* context, const std::vector<std::shared_ptr<SourceVoice>>& voices)
{
    // What the old device played to its end (a lost device stopped every playing source)
    // is noted first, so that those voices end as they would have.
    for (const auto& voice : voices) {
        voice->UpdateLocked();
        voice->ReleaseSourceLocked();
    }
    for (auto& [key, cached] : m_buffers)
        alDeleteBuffers(1, &cached.Buffer);
    m_buffers.clear();
    alcSetThreadContext(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);

    m_device = device;
    m_context = context;
    ++m_outputGeneration;
    m_standIn = false;
    m_lost = false;
    m_canRest = CanPause(device);
    m_resting = false;
    m_lastSound = std::chrono::steady_clock::now();
    alcSetThreadContext(m_context);
    alListenerf(AL_GAIN, m_listenerGain);
    for (const auto& voice : voices)
        voice->RebuildLocked();
}

bool AudioDevice::Service()
{
    if (!m_loopback)
        KeepOutput();
    // The voices are held until the lock is released: a voice whose last owner let go
    // meanwhile is destroyed here, and its destructor takes the lock.
    std::vector<std::shared_ptr<SourceVoice>> voices;
    std::vector<std::pair<SourceVoice*, std::uint64_t>> ended;
    bool anyPlaying = false;
    {
        const auto now = std::chrono::steady_clock::now();
        Lock lock(*this);
        voices.reserve(m_voices.size());
        for (const auto& weak : m_voices) {
            auto voice = weak.lock();
            if (!voice)
                continue;
            voice->UpdateLocked();
            if (auto id = voice->TakeEndedLocked())
                ended.emplace_back(voice.get(), *id);
            else if (voice->IsPlayingLocked())
                anyPlaying = true;
            voices.push_back(std::move(voice));
        }
        RestWhenSilentLocked(anyPlaying || !ended.empty(), now);
    }
    for (auto& [voice, id] : ended)
        voice->BufferEnd(id);
    return anyPlaying;
}

void AudioDevice::RestWhenSilentLocked(bool sounding, std::chrono::steady_clock::time_point now)
{
    if (sounding) {
        m_lastSound = now;
        return;
    }
    if (!m_canRest || m_resting || m_loopback || m_standIn || m_lost || now - m_lastSound < RestAfter)
        return;
    alcDevicePauseSOFT(m_device);
    m_resting = true;
}

void AudioDevice::WakeLocked()
{
    m_lastSound = std::chrono::steady_clock::now();
    if (m_resting) {
        alcDeviceResumeSOFT(m_device);
        m_resting = false;
    }
    m_woken = true;
    m_wake.notify_all();
}

void AudioDevice::WaitForWork(bool anyPlaying)
{
    std::unique_lock lock(m_mutex);
    if (anyPlaying)
        m_wake.wait_for(lock, ServiceInterval, [this] { return m_interrupted; });
    else   // also looks at the output now and then: the server may go or come back
        m_wake.wait_for(lock, CheckInterval, [this] { return m_woken || m_interrupted; });
    m_woken = false;
}

void AudioDevice::Interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_wake.notify_all();
}

void AudioDevice::Render(float* out, std::uint32_t frames)
{
    alcRenderSamplesSOFT(m_device, out, static_cast<ALCsizei>(frames));
}

} // namespace Runtime::Audio::Internal
