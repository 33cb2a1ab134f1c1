#pragma once

#include <cstdint>
#include <vector>

namespace Veltrix::Core::SoundProcessing {

// One block of captured speech as it arrived, and whether it was silent.
struct SoundFrame {
    std::vector<int16_t> Data;
    bool IsSilence = false;
};

} // namespace Veltrix::Core::SoundProcessing
