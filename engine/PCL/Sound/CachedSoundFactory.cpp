#include "engine/PCL/Sound/CachedSoundFactory.h"

#include <mutex>

namespace PlatformPCL::Sound {

namespace {

std::mutex instanceMutex;
std::shared_ptr<CachedSoundFactory> instance;

} // namespace

std::shared_ptr<CachedSoundFactory> CachedSoundFactory::Instance()
{
    std::lock_guard lock(instanceMutex);
    return instance;
}

void CachedSoundFactory::SetInstance(std::shared_ptr<CachedSoundFactory> factory)
{
    std::lock_guard lock(instanceMutex);
    instance = std::move(factory);
}

} // namespace PlatformPCL::Sound
