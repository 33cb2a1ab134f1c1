/*
 * Concrete CachedSoundFactory whose two CreateCachedSound overloads return a cached sound made
 * from either float samples or raw bytes, and whose Extend installs it as the shared factory.
 */
#pragma once

#include "engine/PCL/Sound/CachedSoundFactory.h"

namespace PlatformPCL::Sound {

class CachedSoundFactoryImpl final : public CachedSoundFactory {
public:
    // Installs a new CachedSoundFactoryImpl as CachedSoundFactory::Instance().
    static void Extend();

    std::shared_ptr<CachedSound> CreateCachedSound(std::vector<float> samples, int sampleRate, int bitDepth,
                                                   SoundChannels channels) override;
    std::shared_ptr<CachedSound> CreateCachedSound(std::vector<std::uint8_t> bytes, int sampleRate, int bitDepth,
                                                   SoundChannels channels) override;
};

} // namespace PlatformPCL::Sound
