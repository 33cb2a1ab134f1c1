#pragma once

#include "runtime/audio/AudioTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Core::Sound {

class SoundEffectInstance;

// A sound in memory: PCM samples and their wave format, played by any number of
// SoundEffectInstance objects at once, all sharing the samples. Sounds loaded from a file
// are cached by their exact path until disposed. Thread-safe.
class SoundEffect : public std::enable_shared_from_this<SoundEffect> {
public:
    // The cached effect of exactly this path, else the RIFF WAVE file read once and
    // cached. A relative path lies in the package folder ("./Assets/Sounds/a.wav" and
    // ".\Parlora\Assets\b.wav" alike); app addresses ("ms-appx:///...") are understood.
    // PlatformException when the file cannot be read or parsed (nothing is cached then);
    // ArgumentException for a path that would leave the package folder.
    static std::shared_ptr<SoundEffect> Create(const std::string& path);
    // Wraps `data` (not copied, not cached): samples of bitsPerSample bits in `channels`
    // channels at sampleRate.
    static std::shared_ptr<SoundEffect> Create(Runtime::Audio::SampleData data, int sampleRate, int channels,
                                               int bitsPerSample);

    // InvalidOperationException "Sound effect is disposed!" once disposed.
    std::shared_ptr<SoundEffectInstance> CreateInstance();
    // Plays the sound once at `volume` on an instance of its own. InvalidOperationException
    // "Sound effect is disposed!" once disposed; the engine's errors as Play gives them.
    void Play(float volume);
    static void Play(const std::string& path, float volume);

    // Leaves the cache and lets go of the samples (instances still playing keep them
    // until they end). Further calls do nothing.
    void Dispose();
    bool IsDisposed() const;

    // The buffer every instance submits (the whole data, no loop); empty once disposed.
    Runtime::Audio::AudioBuffer Buffer() const;
    Runtime::Audio::WaveFormat Format() const;
    std::optional<std::vector<std::uint32_t>> PacketInfo() const;
    // Bytes / (bits per sample / 8): samples of all channels together.
    int AudioSamples() const;
    const std::string& FileName() const { return fileName; }
    std::string ToString() const;

private:
    struct Private {};

public:
    SoundEffect(Private, Runtime::Audio::SampleData data, const Runtime::Audio::WaveFormat& format,
                std::optional<std::vector<std::uint32_t>> packetInfo, std::string fileName);

private:
    mutable std::mutex mutex;
    Runtime::Audio::SampleData data;
    Runtime::Audio::WaveFormat format;
    std::optional<std::vector<std::uint32_t>> packetInfo;
    const std::string fileName;
    bool isDisposed = false;
};

} // namespace Veltrix::Core::Sound
