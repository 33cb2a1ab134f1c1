/*
 * Declares the global factory for in-memory sounds. Callers fetch Instance() and build a sound
 * from either float samples or raw bytes, giving the sample rate, bit depth and channel layout.
 */
#pragma once

#include "engine/PCL/Sound/SoundEnums.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace PlatformPCL::Sound {

class CachedSound;

// Makes cached sounds; the platform extension installs the implementation.
class CachedSoundFactory {
public:
    virtual ~CachedSoundFactory() = default;

    // Null until installed. Any thread.
    static std::shared_ptr<CachedSoundFactory> Instance();
    static void SetInstance(std::shared_ptr<CachedSoundFactory> factory);

    // Float overload: the samples are taken by value, so callers can move a large buffer in.
    virtual std::shared_ptr<CachedSound> CreateCachedSound(std::vector<float> samples, int sampleRate, int bitDepth,
                                                           SoundChannels channels) = 0;
    // Byte overload: also taken by value, so a moved buffer reaches the sound without a copy.
    virtual std::shared_ptr<CachedSound> CreateCachedSound(std::vector<std::uint8_t> bytes, int sampleRate,
                                                           int bitDepth, SoundChannels channels) = 0;
};

} // namespace PlatformPCL::Sound
