#pragma once

#include <cstdint>
#include <memory>

namespace Veltrix::Core::Sound {
class SoundEffect;
}

namespace Veltrix::Core::Recording {

// When and how a sound played during a recording. Positions and lengths count
// interleaved samples of the sound; one engine frame is SamplesPerFrame of them.
struct SoundInfo {
    std::shared_ptr<Sound::SoundEffect> Effect;
    std::int32_t Start = 0;          // where in the recording the sound starts
    std::int32_t Duration = -1;      // how long it sounds; -1 while unknown
    std::int32_t LoopStart = 0;
    std::int32_t LoopDuration = 0;   // 0 when it does not loop
    std::int32_t PlayStart = 0;      // where in the sound's data the recording reads from
    std::int32_t LoopStopped = -1;   // time after Start when its loop was left; -1 while it loops
};

} // namespace Veltrix::Core::Recording
