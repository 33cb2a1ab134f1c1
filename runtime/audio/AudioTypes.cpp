/*
 * Builds integer PCM and derives the rest: 44100 Hz stereo 16-bit gives BlockAlign 4 and
 * AvgBytesPerSec 176400.
 */
#include "runtime/audio/AudioTypes.h"

namespace Runtime::Audio {

WaveFormat WaveFormat::Pcm(std::uint32_t samplesPerSec, std::uint16_t channels, std::uint16_t bitsPerSample)
{
    const auto blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    return {TagPcm, channels, samplesPerSec, samplesPerSec * blockAlign, blockAlign, bitsPerSample};
}

} // namespace Runtime::Audio
