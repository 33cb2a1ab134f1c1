/*
 * Plays sound instances on one lazily created audio engine. Both StartPlay overloads only post to
 * the thread pool; StartPlayInternal then runs under soundsMutex. It finds or loads the buffer,
 * takes an idle voice or makes one, wraps voice, queue and instance in a BufferEndWrapper, submits
 * the buffer and starts. File buffers are remembered by path with a voice queue keyed by buffer
 * address. Memory sounds are loaded afresh and get no queue.
 */
#include "engine/PCL/Sound/WavePlayer.h"

#include "engine/PCL/Sound/BufferEndWrapper.h"
#include "engine/PCL/Sound/CachedSound.h"
#include "engine/PCL/Sound/SoundInstanceImpl.h"
#include "engine/PCL/Sound/VoiceQueue.h"
#include "engine/Sound/SoundFilePath.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/audio/WaveFile.h"
#include "runtime/threading/ThreadPool.h"

namespace PlatformPCL::Sound {

using Veltrix::WinUtils::Log::Logger;

namespace {

// Guards the lazily made shared player below.
std::mutex instanceMutex;
std::shared_ptr<WavePlayer> instance;

} // namespace

std::shared_ptr<WavePlayer> WavePlayer::Instance()
{
    std::lock_guard lock(instanceMutex);
    // Created on first call only, so a SetInstance made earlier keeps the default engine from ever
    // being made; after SetInstance(nullptr) the next call makes a new one.
    if (!instance)
        instance = std::make_shared<WavePlayer>(Runtime::Audio::AudioEngine::Create(AudioChannels, AudioSampleRate));
    return instance;
}

void WavePlayer::SetInstance(std::shared_ptr<WavePlayer> player)
{
    std::lock_guard lock(instanceMutex);
    instance = std::move(player);
}

WavePlayer::WavePlayer(std::shared_ptr<Runtime::Audio::AudioEngine> engine) : audio(std::move(engine))
{
    audio->SetMasterVolume(1.0f);
}

void WavePlayer::StartPlay(std::shared_ptr<SoundInstanceImpl> soundInstance, std::string path)
{
    // Captures self so the player outlives the queued task; the moved-in path stays valid while
    // the pointer to it is used.
    Runtime::ThreadPool::Post([self = shared_from_this(), soundInstance = std::move(soundInstance), path = std::move(path)] {
        self->StartPlayInternal(soundInstance, &path, nullptr);
    });
}

void WavePlayer::StartPlay(std::shared_ptr<SoundInstanceImpl> soundInstance, std::shared_ptr<CachedSound> sound)
{
    Runtime::ThreadPool::Post([self = shared_from_this(), soundInstance = std::move(soundInstance), sound = std::move(sound)] {
        // A null path tells StartPlayInternal the audio comes from memory.
        self->StartPlayInternal(soundInstance, nullptr, sound);
    });
}

// Static and uncached: every call reads and parses the file again.
WavePlayer::BufferWithMetadata WavePlayer::CreateBuffer(const std::string& path)
{
    const auto file = Runtime::Audio::WaveFile::Load(Veltrix::Core::Sound::SoundFilePath::Resolve(path));
    BufferWithMetadata loaded;
    loaded.Buffer.Data = file.Data();
    loaded.DecodedPacketsInfo = file.PacketInfo();
    loaded.Format = file.Format();
    return loaded;
}

std::optional<std::size_t> WavePlayer::IdleVoices(const std::string& path)
{
    std::shared_ptr<VoiceQueue> queue;
    {
        std::lock_guard lock(soundsMutex);
        auto loaded = sounds.find(path);
        if (loaded == sounds.end())
            return std::nullopt;
        // at relies on every sounds entry having a voices entry for the same buffer address; both
        // are added together at the end of a first load.
        queue = voices.at(loaded->second.get());
    }
    // Locks are always taken soundsMutex first, then the queue's mutex, the same order
    // StartPlayInternal uses.
    std::lock_guard lock(queue->Mutex);
    return queue->Voices.size();
}

void WavePlayer::StartPlayInternal(const std::shared_ptr<SoundInstanceImpl>& soundInstance, const std::string* path,
                                   const std::shared_ptr<CachedSound>& sound)
try {
    // Held for the whole start, loading included, so plays are serialized and one file is never
    // loaded twice at once.
    std::lock_guard lock(soundsMutex);
    std::shared_ptr<BufferWithMetadata> loaded;
    std::shared_ptr<VoiceQueue> queue;
    if (path) {
        if (auto found = sounds.find(*path); found != sounds.end()) {
            loaded = found->second;
            queue = voices.at(loaded.get());
        }
    }
    if (!loaded) {
        if (path) {
            // A file not yet remembered is loaded here.
            loaded = std::make_shared<BufferWithMetadata>(CreateBuffer(*path));
        } else {
            const auto channels = static_cast<std::uint16_t>(sound->Channels() == SoundChannels::Stereo ? 2 : 1);
            loaded = std::make_shared<BufferWithMetadata>();
            loaded->Buffer.Data = sound->AudioByteData();
            // Memory sounds are described as PCM with their own rate, channel count and bit depth.
            loaded->Format = Runtime::Audio::WaveFormat::Pcm(static_cast<std::uint32_t>(sound->SampleRate()), channels,
                                                             static_cast<std::uint16_t>(sound->BitDepth()));
        }
        // Returning here leaves the instance Stopped and remembers nothing, so a later play of the
        // same path tries to load it again.
        if (!loaded->Buffer.Data || loaded->Buffer.Data->empty())
            return;   // nothing to play, and nothing remembered
        // Only files get a queue; a memory sound keeps queue null.
        if (path) {
            queue = std::make_shared<VoiceQueue>();
            voices.emplace(loaded.get(), queue);
            sounds.emplace(*path, loaded);
        }
    }

    std::shared_ptr<Runtime::Audio::SourceVoice> voice;
    if (queue) {
        std::lock_guard queueLock(queue->Mutex);
        if (!queue->Voices.empty()) {
            // Reuses the oldest idle voice.
            voice = std::move(queue->Voices.front());
            queue->Voices.pop_front();
        }
    }
    if (!voice)
        voice = audio->CreateSourceVoice(loaded->Format);

    // The wrapper gets the queue, which is null for memory sounds.
    auto wrapper = std::make_shared<BufferEndWrapper>(soundInstance, queue, voice);
    try {
        wrapper->Attach(voice->SubmitSourceBuffer(loaded->Buffer));
        // Marked Playing before the voice starts.
        soundInstance->PlayStarted();
        voice->Start();
    } catch (...) {
        // Stops the wrapper before rethrowing, so the outer handler logs the failure.
        wrapper->Stop();
        throw;
    }
} catch (const std::exception& e) {
    // A memory sound has no path, so a fixed name is logged.
    Logger::ErrorT("WavePlayer", e, "Could not play {0}", path ? *path : std::string("a cached sound"));
}

} // namespace PlatformPCL::Sound
