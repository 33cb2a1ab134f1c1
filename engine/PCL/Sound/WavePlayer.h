#pragma once

#include "runtime/audio/AudioTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Runtime::Audio {
class AudioEngine;
}

namespace PlatformPCL::Sound {

class CachedSound;
class SoundInstanceImpl;
struct VoiceQueue;

// Plays the portable sound instances on an audio engine of its own. Each sound file is
// loaded once and keeps a queue of idle voices that its plays reuse; sounds from memory
// get a voice of their own each time, let go when they end.
class WavePlayer : public std::enable_shared_from_this<WavePlayer> {
public:
    static constexpr int AudioSampleRate = 48000;
    static constexpr int AudioChannels = 2;

    // A loaded sound: the buffer over all its samples, its packet table and format.
    struct BufferWithMetadata {
        Runtime::Audio::AudioBuffer Buffer;
        std::optional<std::vector<std::uint32_t>> DecodedPacketsInfo;
        Runtime::Audio::WaveFormat Format;
    };

    // Made on first use, with its engine on the default output. Any thread.
    static std::shared_ptr<WavePlayer> Instance();
    // Installs `player` (tests play into a loopback engine).
    static void SetInstance(std::shared_ptr<WavePlayer> player);

    explicit WavePlayer(std::shared_ptr<Runtime::Audio::AudioEngine> engine);

    // Queue the play on the thread pool and return at once. A sound that cannot be
    // loaded or played is logged and leaves the instance Stopped.
    void StartPlay(std::shared_ptr<SoundInstanceImpl> instance, std::string path);
    void StartPlay(std::shared_ptr<SoundInstanceImpl> instance, std::shared_ptr<CachedSound> sound);

    // Reads a sound file (a package path or app address). PlatformException when it
    // cannot be read or parsed.
    static BufferWithMetadata CreateBuffer(const std::string& path);

    // Idle voices of a loaded file; none when the file is not remembered. For tests.
    std::optional<std::size_t> IdleVoices(const std::string& path);

private:
    // Thread pool.
    void StartPlayInternal(const std::shared_ptr<SoundInstanceImpl>& instance, const std::string* path,
                           const std::shared_ptr<CachedSound>& sound);

    std::shared_ptr<Runtime::Audio::AudioEngine> audio;
    std::mutex soundsMutex;
    std::map<std::string, std::shared_ptr<BufferWithMetadata>> sounds;
    std::map<const BufferWithMetadata*, std::shared_ptr<VoiceQueue>> voices;
};

} // namespace PlatformPCL::Sound
