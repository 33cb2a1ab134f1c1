/*
 * Works like the audio-file factory slot, with its own mutex; setting null makes Instance return
 * null again.
 */
#include "engine/PCL/Sound/CachedSoundFactory.h"

#include <mutex>

namespace PlatformPCL::Sound {

namespace {

std::mutex factoryMutex;
std::shared_ptr<CachedSoundFactory> currentFactory;

} // namespace

std::shared_ptr<CachedSoundFactory> CachedSoundFactory::Instance()
{
    std::lock_guard lock(factoryMutex);
    return currentFactory;
}

void CachedSoundFactory::SetInstance(std::shared_ptr<CachedSoundFactory> factory)
{
    std::lock_guard lock(factoryMutex);
    currentFactory = std::move(factory);
}

} // namespace PlatformPCL::Sound
