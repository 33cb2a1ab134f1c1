/*
 * Keeps one process-wide SoundManager behind a mutex. It is created on first use with a 2-channel,
 * 48000 Hz audio engine, and SetInstance can replace it or clear it.
 */
#include "engine/Sound/SoundManager.h"

#include "runtime/audio/AudioEngine.h"

#include <mutex>

namespace Veltrix::Core::Sound {

namespace {

std::mutex instanceMutex;
std::shared_ptr<SoundManager> instance;

} // namespace

SoundManager::SoundManager(std::shared_ptr<Runtime::Audio::AudioEngine> engine) : audio(std::move(engine))
{
    // Every manager starts at full master volume, including one built to pass to SetInstance.
    audio->SetMasterVolume(1.0f);
}

std::shared_ptr<SoundManager> SoundManager::Instance()
{
    std::lock_guard lock(instanceMutex);
    // Creation happens under the lock, so concurrent first callers share one engine; if Create
    // throws, instance stays null.
    if (!instance)
        instance = std::make_shared<SoundManager>(Runtime::Audio::AudioEngine::Create(AudioChannels, AudioSampleRate));
    return instance;
}

void SoundManager::SetInstance(std::shared_ptr<SoundManager> manager)
{
    std::lock_guard lock(instanceMutex);
    instance = std::move(manager);
}

} // namespace Veltrix::Core::Sound
