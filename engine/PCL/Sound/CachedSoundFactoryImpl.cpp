/*
 * Extend installs a new instance. Both creation overloads forward to the matching CachedSoundImpl
 * constructor and move the samples or bytes in.
 */
#include "engine/PCL/Sound/CachedSoundFactoryImpl.h"

#include "engine/PCL/Sound/CachedSoundImpl.h"

namespace PlatformPCL::Sound {

void CachedSoundFactoryImpl::Extend()
{
    SetInstance(std::make_shared<CachedSoundFactoryImpl>());
}

std::shared_ptr<CachedSound> CachedSoundFactoryImpl::CreateCachedSound(std::vector<float> samples, int sampleRate,
                                                                       int bitDepth, SoundChannels channels)
{
    // Format values are passed through unchecked, exactly as given.
    return std::make_shared<CachedSoundImpl>(std::move(samples), sampleRate, bitDepth, channels);
}

std::shared_ptr<CachedSound> CachedSoundFactoryImpl::CreateCachedSound(std::vector<std::uint8_t> bytes, int sampleRate,
                                                                       int bitDepth, SoundChannels channels)
{
    // Each call builds a new sound; identical data is never shared or cached.
    return std::make_shared<CachedSoundImpl>(std::move(bytes), sampleRate, bitDepth, channels);
}

} // namespace PlatformPCL::Sound
