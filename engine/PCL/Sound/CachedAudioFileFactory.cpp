/*
 * Keeps the global factory behind a mutex so Instance and SetInstance can be called from different
 * threads. Instance returns its own shared copy, which stays valid if the factory is replaced.
 */
#include "engine/PCL/Sound/CachedAudioFileFactory.h"

#include <mutex>

namespace PlatformPCL::Sound {

namespace {

std::mutex instanceMutex;
std::shared_ptr<CachedAudioFileFactory> instance;

} // namespace

std::shared_ptr<CachedAudioFileFactory> CachedAudioFileFactory::Instance()
{
    std::lock_guard lock(instanceMutex);
    return instance;
}

void CachedAudioFileFactory::SetInstance(std::shared_ptr<CachedAudioFileFactory> factory)
{
    std::lock_guard lock(instanceMutex);
    instance = std::move(factory);
}

} // namespace PlatformPCL::Sound
