#include "runtime/audio/AudioEngine.h"

#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/audio/internal/AudioDevice.h"

#include <algorithm>

namespace Runtime::Audio {

using Internal::AudioDevice;

namespace {

// Frames a loopback engine mixes before it looks at its voices again: short enough that
// buffer ends and loop repeats are seen the way the service thread sees them.
constexpr std::size_t RenderBlockFrames = 240;

} // namespace

AudioEngine::AudioEngine(Private, std::shared_ptr<AudioDevice> device, std::uint16_t channels, std::uint32_t sampleRate)
    : m_device(std::move(device)), m_channels(channels), m_sampleRate(sampleRate)
{
}

std::shared_ptr<AudioEngine> AudioEngine::Create(std::uint16_t channels, std::uint32_t sampleRate)
{
    auto engine = std::make_shared<AudioEngine>(Private{}, AudioDevice::OpenDefault(sampleRate, channels), channels, sampleRate);
    engine->m_device->SetOutputHandler([raw = engine.get()](bool hasOutput) { raw->OutputChanged(hasOutput); });
    engine->m_service = std::jthread([raw = engine.get()](std::stop_token stop) { raw->ServiceLoop(stop); });
    return engine;
}

std::shared_ptr<AudioEngine> AudioEngine::CreateLoopback(std::uint16_t channels, std::uint32_t sampleRate)
{
    return std::make_shared<AudioEngine>(Private{}, AudioDevice::OpenLoopback(sampleRate, channels), channels, sampleRate);
}

AudioEngine::~AudioEngine()
{
    if (m_service.joinable()) {
        m_service.request_stop();
        m_device->Interrupt();
        m_service.join();
    }
}

std::shared_ptr<SourceVoice> AudioEngine::CreateSourceVoice(const WaveFormat& format)
{
    if (Internal::AlFormatOf(format) == 0)
        throw PlatformException(HResults::InvalidArg,
                                Format("CreateSourceVoice: unsupported wave format (tag {0}, {1} channels, {2} bits)",
                                       format.FormatTag, format.Channels, format.BitsPerSample));
    // Declared before the lock, so that a voice dropped on an error is destroyed after the
    // lock is released (its destructor takes it).
    std::shared_ptr<SourceVoice> voice;
    // The source is made and the voice registered under one lock: the service thread may
    // move the device to another output in between, and only registered voices move with it.
    AudioDevice::Lock lock(*m_device);
    const ALuint source = m_device->NewSource();
    try {
        voice = std::make_shared<SourceVoice>(SourceVoice::Private{}, m_device, format, source);
    } catch (...) {
        alDeleteSources(1, &source);
        throw;
    }
    m_device->RegisterLocked(voice);
    return voice;
}

void AudioEngine::SetMasterVolume(float volume)
{
    AudioDevice::Lock lock(*m_device);
    m_device->SetListenerGain(std::clamp(volume, 0.0f, SourceVoice::MaxVolume));
}

float AudioEngine::MasterVolume() const
{
    AudioDevice::Lock lock(*m_device);
    return m_device->ListenerGain();
}

bool AudioEngine::HasOutput() const
{
    AudioDevice::Lock lock(*m_device);
    return m_device->HasOutputLocked();
}

std::vector<float> AudioEngine::Render(std::size_t frames)
{
    if (!m_device->IsLoopback())
        throw InvalidOperationException("Render: the engine plays on a device");
    std::vector<float> samples(frames * m_channels);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t block = std::min(RenderBlockFrames, frames - done);
        {
            AudioDevice::Lock lock(*m_device);
            m_device->Render(samples.data() + done * m_channels, static_cast<std::uint32_t>(block));
        }
        m_device->Service();
        done += block;
    }
    return samples;
}

// On the service thread: looks at the voices every few milliseconds while one plays and
// sleeps while none does.
void AudioEngine::ServiceLoop(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const bool anyPlaying = m_device->Service();
        m_device->WaitForWork(anyPlaying);
    }
}

} // namespace Runtime::Audio
