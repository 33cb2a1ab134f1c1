/*
 * Builds a cached sound that keeps both a float and a 16-bit byte copy of its audio, converting
 * whichever form it is given with SoundUtils.
 */
#include "engine/PCL/Sound/CachedSoundImpl.h"

#include "engine/PCL/Sound/SoundInstanceImpl.h"
#include "engine/PCL/Sound/SoundUtils.h"

namespace PlatformPCL::Sound {

CachedSoundImpl::CachedSoundImpl(std::vector<float> samples, int sampleRate, int bitDepth, SoundChannels channels)
    : audioByteData(std::make_shared<const std::vector<std::uint8_t>>(SoundUtils::ToByteData(samples))),
      audioFloatData(std::move(samples)), sampleRate(sampleRate), bitDepth(bitDepth), channels(channels)
{
}

CachedSoundImpl::CachedSoundImpl(std::vector<std::uint8_t> bytes, int sampleRate, int bitDepth, SoundChannels channels)
    : audioFloatData(SoundUtils::ToFloatData(bytes)), sampleRate(sampleRate), bitDepth(bitDepth), channels(channels)
{
    // Moved only in the body, after audioFloatData has already been converted from bytes in the
    // initializer list.
    audioByteData = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

std::shared_ptr<SoundInstance> CachedSoundImpl::CreateSoundInstance()
{
    // shared_from_this needs this sound to be owned by a shared_ptr; each new instance shares
    // ownership of it.
    return std::make_shared<SoundInstanceImpl>(shared_from_this());
}

} // namespace PlatformPCL::Sound
