#pragma once

#include <memory>

namespace Runtime::Audio {
class AudioEngine;
}

namespace Veltrix::Core::Sound {

// Owns the audio engine that plays the character's sounds, with its mastering voice of
// AudioChannels channels at AudioSampleRate on the default output.
class SoundManager {
public:
    static constexpr int AudioSampleRate = 48000;
    static constexpr int AudioChannels = 2;

    // Made on first use, with the engine started; without an output it plays silently
    // until one can be opened. PlatformException when OpenAL itself fails (the next call
    // tries again). Any thread.
    static std::shared_ptr<SoundManager> Instance();
    // Installs `manager` (tests play into a loopback engine); null makes the next
    // Instance() open the output again.
    static void SetInstance(std::shared_ptr<SoundManager> manager);

    explicit SoundManager(std::shared_ptr<Runtime::Audio::AudioEngine> engine);

    const std::shared_ptr<Runtime::Audio::AudioEngine>& XAudio() const { return audio; }

private:
    std::shared_ptr<Runtime::Audio::AudioEngine> audio;
};

} // namespace Veltrix::Core::Sound
