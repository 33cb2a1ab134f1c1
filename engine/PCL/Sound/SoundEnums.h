/*
 * Sound-layer enumerations with fixed 32-bit values; each SoundChannels value equals its channel
 * count, and MicrophoneState runs from Uninitialized to Error.
 */
#pragma once

#include <cstdint>

namespace PlatformPCL::Sound {

enum class SoundState : std::int32_t { Playing = 0, Paused = 1, Stopped = 2 };

enum class SoundChannels : std::int32_t { Mono = 1, Stereo = 2 };

enum class WaveSoundFormatEncoding : std::int32_t { Unknown = 0, Pcm = 1, Adpcm = 2, IeeeFloat = 3, ALaw = 6, MuLaw = 7 };

enum class MicrophoneState : std::int32_t { Uninitialized = 0, Initializing = 1, Ready = 2, Started = 3, Error = 4 };

} // namespace PlatformPCL::Sound
