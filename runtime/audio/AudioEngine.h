#pragma once

#include "runtime/audio/AudioTypes.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace Runtime::Audio {

class SourceVoice;

namespace Internal {
class AudioDevice;
}

// An audio engine with its mastering voice: one OpenAL device and context. Voices made
// on it mix into its output at its master volume.
//
// An output engine plays on the default device; a service thread watches its playing
// voices and raises their buffer ends. A loopback engine plays nowhere: Render mixes the
// next samples into memory, exactly, and raises the buffer ends on the calling thread, so
// tests can check what a device would have played. Thread-safe.
class AudioEngine {
public:
    // ALSOFT_DRIVERS picks OpenAL's backend (tests run the null one). Without any output
    // the engine plays silently (voices still play out and end) and takes up the output
    // once it can be opened; an output lost later is opened again the same way.
    static std::shared_ptr<AudioEngine> Create(std::uint16_t channels, std::uint32_t sampleRate);
    static std::shared_ptr<AudioEngine> CreateLoopback(std::uint16_t channels, std::uint32_t sampleRate);
    ~AudioEngine();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // PlatformException (HResults::InvalidArg) for a format OpenAL cannot play (8-bit,
    // 16-bit or 32-bit float PCM, mono or stereo).
    std::shared_ptr<SourceVoice> CreateSourceVoice(const WaveFormat& format);

    void SetMasterVolume(float volume);
    float MasterVolume() const;
    std::uint16_t Channels() const { return m_channels; }
    // Whether the engine's voices are heard: false while an output engine plays silently
    // (no output could be opened, or the one it had was lost); true for loopback engines,
    // whose output is what Render returns.
    bool HasOutput() const;
    // Output engines: raised on the service thread when the output is found lost (false)
    // and when one is opened again (true).
    boost::signals2::signal<void(bool hasOutput)> OutputChanged;
    std::uint32_t SampleRate() const { return m_sampleRate; }

    // Loopback engines only (InvalidOperationException otherwise): the next `frames`
    // frames of the output, interleaved floats in [-1, 1].
    std::vector<float> Render(std::size_t frames);

private:
    struct Private {};

public:
    AudioEngine(Private, std::shared_ptr<Internal::AudioDevice> device, std::uint16_t channels, std::uint32_t sampleRate);

private:
    void ServiceLoop(std::stop_token stop);

    std::shared_ptr<Internal::AudioDevice> m_device;
    std::uint16_t m_channels;
    std::uint32_t m_sampleRate;
    std::jthread m_service;
};

} // namespace Runtime::Audio
