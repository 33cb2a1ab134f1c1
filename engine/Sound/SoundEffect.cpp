/*
 * Holds sound samples in memory. File-loaded effects are cached by exact path in a process-wide
 * map guarded by cacheMutex, which is separate from each effect's own mutex over its data, format
 * and packet info. Create(path) returns the cached effect or loads and caches a wave file.
 * Create(data, ...) builds an uncached PCM effect with an empty name. Dispose marks the effect
 * disposed, drops its data, and then removes its cache entry only if that entry is this object.
 */
#include "engine/Sound/SoundEffect.h"

#include "engine/Sound/SoundEffectInstance.h"
#include "engine/Sound/SoundFilePath.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"
#include "runtime/audio/WaveFile.h"

#include <map>

namespace Veltrix::Core::Sound {

namespace {

constexpr const char* DisposedMessage = "Sound effect is disposed!";

// Loaded effects by their exact path.
std::mutex cacheMutex;
// std::less<> is a transparent comparator, so lookups need no key conversion.
std::map<std::string, std::shared_ptr<SoundEffect>, std::less<>> cachedSoundEffects;

} // namespace

SoundEffect::SoundEffect(Private, Runtime::Audio::SampleData data, const Runtime::Audio::WaveFormat& format,
                         std::optional<std::vector<std::uint32_t>> packetInfo, std::string fileName)
    : data(std::move(data)), format(format), packetInfo(std::move(packetInfo)), fileName(std::move(fileName))
{
}

std::shared_ptr<SoundEffect> SoundEffect::Create(const std::string& path)
{
    // Held while loading, so two first plays of one path read it once.
    std::lock_guard lock(cacheMutex);
    if (auto cached = cachedSoundEffects.find(path); cached != cachedSoundEffects.end())
        return cached->second;
    // If loading throws, nothing is inserted and the guard releases the lock, so a later call
    // tries the file again.
    const auto file = Runtime::Audio::WaveFile::Load(SoundFilePath::Resolve(path));
    auto effect = std::make_shared<SoundEffect>(Private{}, file.Data(), file.Format(), file.PacketInfo(), path);
    // No entry for this path can exist here, because the lookup and the insert happen under one
    // lock.
    cachedSoundEffects.emplace(path, effect);
    return effect;
}

std::shared_ptr<SoundEffect> SoundEffect::Create(Runtime::Audio::SampleData data, int sampleRate, int channels,
                                                 int bitsPerSample)
{
    if (!data)
        throw Runtime::ArgumentNullException("data");
    const auto format = Runtime::Audio::WaveFormat::Pcm(static_cast<std::uint32_t>(sampleRate),
                                                        static_cast<std::uint16_t>(channels),
                                                        static_cast<std::uint16_t>(bitsPerSample));
    // The empty file name makes ToString show byteData, and Dispose then finds no cache entry of
    // its own.
    return std::make_shared<SoundEffect>(Private{}, std::move(data), format, std::nullopt, std::string());
}

std::shared_ptr<SoundEffectInstance> SoundEffect::CreateInstance()
{
    if (IsDisposed())
        throw Runtime::InvalidOperationException(DisposedMessage);
    return SoundEffectInstance::Create(shared_from_this());
}

void SoundEffect::Play(float volume)
{
    // The local instance may go out of scope at once. While it plays, its voice's end connection
    // keeps it alive.
    auto instance = CreateInstance();
    instance->SetRecord(false);
    instance->SetVolume(volume);
    instance->Play();
}

void SoundEffect::Play(const std::string& path, float volume)
{
    Create(path)->Play(volume);
}

void SoundEffect::Dispose()
{
    // The name is copied under the effect lock, and the cache lock is taken only after that lock
    // is released, so the two mutexes are never held together.
    std::string cachedUnder;
    {
        std::lock_guard lock(mutex);
        if (isDisposed)
            return;
        isDisposed = true;
        data.reset();
        format = {};
        packetInfo.reset();
        cachedUnder = fileName;
    }
    std::lock_guard lock(cacheMutex);
    // The identity check leaves alone an entry that belongs to a different effect with the same
    // name.
    if (auto cached = cachedSoundEffects.find(cachedUnder);
        cached != cachedSoundEffects.end() && cached->second.get() == this)
        cachedSoundEffects.erase(cached);
}

bool SoundEffect::IsDisposed() const
{
    std::lock_guard lock(mutex);
    return isDisposed;
}

Runtime::Audio::AudioBuffer SoundEffect::Buffer() const
{
    std::lock_guard lock(mutex);
    return {data};
}

Runtime::Audio::WaveFormat SoundEffect::Format() const
{
    std::lock_guard lock(mutex);
    return format;
}

std::optional<std::vector<std::uint32_t>> SoundEffect::PacketInfo() const
{
    std::lock_guard lock(mutex);
    return packetInfo;
}

int SoundEffect::AudioSamples() const
{
    std::lock_guard lock(mutex);
    // For 16-bit audio this is 2, so 88200 bytes give 44100 samples. Any width below 8 bits gives
    // 0 here, and the method returns 0 instead of dividing.
    const int bytesPerSample = format.BitsPerSample / 8;
    if (!data || bytesPerSample == 0)
        return 0;
    return static_cast<int>(data->size() / static_cast<std::size_t>(bytesPerSample));
}

std::string SoundEffect::ToString() const
{
    return Runtime::Format("SoundEffect data:{0}, length:{1}", fileName.empty() ? "byteData" : fileName,
                           AudioSamples());
}

} // namespace Veltrix::Core::Sound
