#pragma once

#include <deque>
#include <memory>
#include <mutex>

namespace Runtime::Audio {
class SourceVoice;
}

namespace PlatformPCL::Sound {

// Idle voices of one sound file, oldest first. Voices come back from the audio engine's
// service thread, hence the lock.
struct VoiceQueue {
    std::mutex Mutex;
    std::deque<std::shared_ptr<Runtime::Audio::SourceVoice>> Voices;
};

} // namespace PlatformPCL::Sound
