#include "engine/Sound/SoundEffectInstance.h"

#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundManager.h"
#include "runtime/Exceptions.h"
#include "runtime/audio/AudioEngine.h"
#include "runtime/audio/SourceVoice.h"
#include "runtime/clock/Clock.h"
#include "runtime/threading/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <unordered_map>
#include <utility>

namespace Veltrix::Core::Sound {

using Runtime::Audio::SourceVoice;
using Runtime::Audio::WaveFormat;

namespace {

// A stopped voice rests this long before another sound may take it.
constexpr auto VoiceReturnDelay = std::chrono::milliseconds(100);

struct WaveFormatHash {
    std::size_t operator()(const WaveFormat& f) const
    {
        return f.FormatTag ^ f.Channels ^ f.SamplesPerSec ^ f.AvgBytesPerSec ^ f.BlockAlign ^ f.BitsPerSample;
    }
};

// Idle voices by format, oldest first. The lock also guards every instance's hold on its
// voice, so a voice is handed over exactly once.
std::mutex voicePoolMutex;
std::unordered_map<WaveFormat, std::deque<std::shared_ptr<SourceVoice>>, WaveFormatHash> voicePool;

// Samples of the sound for `seconds`, truncated toward zero.
int ToSamples(int sampleRate, float seconds)
{
    return static_cast<int>(static_cast<float>(sampleRate) * seconds);
}

} // namespace

SoundEffectInstance::SoundEffectInstance(Private, std::shared_ptr<SoundEffect> effect)
    : effect(std::move(effect)), audioSamples(this->effect ? this->effect->AudioSamples() : 0)
{
}

std::shared_ptr<SoundEffectInstance> SoundEffectInstance::Create(std::shared_ptr<SoundEffect> effect)
{
    return std::make_shared<SoundEffectInstance>(Private{}, std::move(effect));
}

bool SoundEffectInstance::Play()
{
    return StartAndRaise(/*resume*/ false, OnPlay);
}

bool SoundEffectInstance::Resume()
{
    return StartAndRaise(/*resume*/ true, OnResume);
}

bool SoundEffectInstance::StartAndRaise(bool resume, SoundEffectInstanceDelegate& event)
{
    {
        std::lock_guard operation(operationMutex);
        if (!Start(resume))
            return false;
    }
    Raise(event);
    return true;
}

bool SoundEffectInstance::Start(bool resume)
{
    std::shared_ptr<SoundEffect> playing;
    Runtime::Audio::AudioBuffer buffer;
    float playVolume = 1.0f;
    {
        std::lock_guard lock(mutex);
        if (isPlaying || (resume && !isPaused))
            return false;
        if (!effect)
            throw Runtime::InvalidOperationException("Invalid state, SoundEffectInstance has no soundeffect");
        isPlaying = true;
        isPaused = false;
        // A sound that had left its loop before the pause must not go back into it.
        isLooping = loopDuration > 0 && (!resume || loopingAtPause);
        playing = effect;
        buffer = playing->Buffer();
        buffer.PlayBegin = resume ? std::exchange(pausePosition, 0u) : static_cast<std::uint32_t>(playStart);
        buffer.LoopBegin = static_cast<std::uint32_t>(loopStart);
        buffer.LoopLength = static_cast<std::uint32_t>(loopDuration);
        buffer.LoopCount = isLooping ? Runtime::Audio::AudioBuffer::LoopInfinite : 0;
        playVolume = volume;
    }
    try {
        std::lock_guard pool(voicePoolMutex);
        EnsureVoice(playing->Format());
        bufferId = voice->SubmitSourceBuffer(buffer);
        voice->SetVolume(playVolume);
        voice->Start();
        voiceStateStartPosition = voice->GetState().SamplesPlayed;
    } catch (...) {
        // A sound that cannot play leaves the instance idle, its voice back in the pool.
        {
            std::lock_guard pool(voicePoolMutex);
            PoolVoice();
        }
        std::lock_guard lock(mutex);
        isPlaying = false;
        isLooping = false;
        throw;
    }
    return true;
}

void SoundEffectInstance::Stop()
{
    std::lock_guard operation(operationMutex);
    {
        std::lock_guard lock(mutex);
        // A handler of OnStop that stops the instance again finds it stopping.
        if (!isPlaying || stopping)
            return;
    }
    bool held = false;
    {
        std::lock_guard pool(voicePoolMutex);
        held = voice != nullptr;
    }
    // Listeners hear of the stop while the sound still plays, then it is silenced.
    if (held) {
        stopping = true;
        try {
            Raise(OnStop);
        } catch (...) {
            stopping = false;
            throw;
        }
        stopping = false;
    }
    {
        std::lock_guard pool(voicePoolMutex);
        if (voice)
            voice->Stop();
    }
    {
        std::lock_guard lock(mutex);
        pausePosition = 0;
        isPlaying = false;
        isLooping = false;
    }
    std::lock_guard pool(voicePoolMutex);
    PoolVoice();
}

void SoundEffectInstance::StopLooping()
{
    {
        std::lock_guard operation(operationMutex);
        {
            std::lock_guard lock(mutex);
            if (!isPlaying || !isLooping)
                return;
            isLooping = false;
        }
        std::lock_guard pool(voicePoolMutex);
        if (voice)
            voice->ExitLoop();
    }
    Raise(OnLoopStop);
}

void SoundEffectInstance::Pause()
{
    {
        std::lock_guard operation(operationMutex);
        bool looping = false;
        {
            std::lock_guard lock(mutex);
            if (!isPlaying)
                return;
            isPlaying = false;
            isPaused = true;
            looping = isLooping;
        }
        // Where the voice stands in the sound's data, loop repeats included, is where a
        // resumed play goes on from (the start again if it had just played out).
        std::uint32_t position = 0;
        {
            std::lock_guard pool(voicePoolMutex);
            if (voice)
                position = voice->GetState().BufferPosition;
            PoolVoice();
        }
        std::lock_guard lock(mutex);
        pausePosition = position;
        loopingAtPause = looping;
    }
    Raise(OnPause);
}

void SoundEffectInstance::Dispose()
{
    std::lock_guard operation(operationMutex);
    {
        std::lock_guard pool(voicePoolMutex);
        PoolVoice();
    }
    std::lock_guard lock(mutex);
    effect.reset();
    isPlaying = false;
    isPaused = false;
}

void SoundEffectInstance::EnsureVoice(const WaveFormat& format)
{
    if (voice)
        return;
    if (auto idle = voicePool.find(format); idle != voicePool.end() && !idle->second.empty()) {
        voice = std::move(idle->second.front());
        idle->second.pop_front();
    } else {
        if (format == WaveFormat{})
            throw Runtime::InvalidOperationException("Sound instance has no SoundEffect");
        voice = SoundManager::Instance()->XAudio()->CreateSourceVoice(format);
    }
    // The connection holds the instance alive while its voice plays.
    bufferEndConnection = voice->BufferEnd.connect(
        [self = shared_from_this(), ended = voice.get()](std::uint64_t id) { self->OnBufferEnd(ended, id); });
}

bool SoundEffectInstance::PoolVoice()
{
    if (!voice)
        return false;
    bufferEndConnection.disconnect();
    voice->ExitLoop();
    voice->Stop();
    voice->FlushSourceBuffers();
    // A voice may still hold buffers the flush did not drop: one more round clears them,
    // so the next sound on this voice starts alone.
    if (voice->GetState().BuffersQueued > 0) {
        voice->Start();
        voice->Stop();
        voice->FlushSourceBuffers();
    }
    Runtime::Clock::Current()->ScheduleAfter(VoiceReturnDelay, [resting = std::move(voice)]() mutable {
        Runtime::ThreadPool::Post([resting = std::move(resting)]() mutable {
            std::lock_guard pool(voicePoolMutex);
            const WaveFormat format = resting->Format();
            voicePool[format].push_back(std::move(resting));
        });
    });
    voice.reset();
    return true;
}

void SoundEffectInstance::OnBufferEnd(const SourceVoice* endedVoice, std::uint64_t id)
{
    // The instance lock comes first, as in every operation: a Stop or Pause meanwhile then
    // finds either the sound playing on its voice or its end handled. (With the voice
    // given back before the lock, a Stop in between found no voice and raised no OnStop,
    // and this handler then found the sound stopped and raised none either.)
    std::lock_guard operation(operationMutex);
    {
        std::lock_guard lock(mutex);
        // Looping: not the end. Stopping: the Stop that an OnStop handler is inside of
        // finishes the sound.
        if (isLooping || !isPlaying || stopping)
            return;
    }
    {
        std::lock_guard pool(voicePoolMutex);
        // A late report of a buffer this instance no longer plays changes nothing.
        if (voice.get() != endedVoice || bufferId != id)
            return;
        PoolVoice();
    }
    Raise(OnStop);
    std::lock_guard lock(mutex);
    isPlaying = false;
    isPaused = false;
}

void SoundEffectInstance::Raise(SoundEffectInstanceDelegate& event)
{
    auto keepAlive = shared_from_this();
    event(*this);
}

void SoundEffectInstance::ClearVoicePool()
{
    std::lock_guard pool(voicePoolMutex);
    voicePool.clear();
}

std::size_t SoundEffectInstance::IdleVoices(const WaveFormat& format)
{
    std::lock_guard pool(voicePoolMutex);
    auto idle = voicePool.find(format);
    return idle == voicePool.end() ? 0 : idle->second.size();
}

std::shared_ptr<SourceVoice> SoundEffectInstance::HeldVoice() const
{
    std::lock_guard pool(voicePoolMutex);
    return voice;
}

int SoundEffectInstance::SampleRate() const
{
    return effect ? static_cast<int>(effect->Format().SamplesPerSec) : 0;
}

float SoundEffectInstance::Volume() const
{
    std::lock_guard lock(mutex);
    return volume;
}

void SoundEffectInstance::SetVolume(float value)
{
    {
        std::lock_guard lock(mutex);
        volume = value;
    }
    std::lock_guard pool(voicePoolMutex);
    if (voice)
        voice->SetVolume(value);
}

float SoundEffectInstance::LoopStart() const
{
    std::lock_guard lock(mutex);
    const int rate = SampleRate();
    return rate ? static_cast<float>(loopStart) / static_cast<float>(rate) : 0.0f;
}

void SoundEffectInstance::SetLoopStart(float seconds)
{
    std::lock_guard lock(mutex);
    if (isPlaying)
        return;
    loopStart = std::clamp(ToSamples(SampleRate(), seconds), 0, audioSamples);
    if (loopStart + loopDuration > audioSamples)
        loopDuration = audioSamples - loopStart;
}

float SoundEffectInstance::LoopDuration() const
{
    std::lock_guard lock(mutex);
    const int rate = SampleRate();
    return rate ? static_cast<float>(loopDuration) / static_cast<float>(rate) : 0.0f;
}

void SoundEffectInstance::SetLoopDuration(float seconds)
{
    std::lock_guard lock(mutex);
    if (isPlaying)
        return;
    const int samples = ToSamples(SampleRate(), seconds);
    loopDuration = samples < 0 ? audioSamples - loopStart : samples;
    if (loopStart + loopDuration > audioSamples)
        loopDuration = audioSamples - loopStart;
}

float SoundEffectInstance::PlayStart() const
{
    std::lock_guard lock(mutex);
    const int rate = SampleRate();
    return rate ? static_cast<float>(playStart) / static_cast<float>(rate) : 0.0f;
}

void SoundEffectInstance::SetPlayStart(float seconds)
{
    std::lock_guard lock(mutex);
    if (isPlaying || !effect)
        return;
    playStart = std::clamp(ToSamples(SampleRate(), seconds), 0, audioSamples);
    if (playStart + playDuration > audioSamples)
        playDuration = audioSamples - playStart;
}

float SoundEffectInstance::PlayDuration() const
{
    std::lock_guard lock(mutex);
    const int rate = SampleRate();
    return rate ? static_cast<float>(playDuration) / static_cast<float>(rate) : 0.0f;
}

void SoundEffectInstance::SetPlayDuration(float seconds)
{
    std::lock_guard lock(mutex);
    if (isPlaying || !effect)
        return;
    playDuration = std::max(ToSamples(SampleRate(), seconds), 0);
    if (playStart + playDuration > audioSamples)
        playDuration = audioSamples - playStart;
}

bool SoundEffectInstance::IsPlaying() const
{
    std::lock_guard lock(mutex);
    return isPlaying;
}

bool SoundEffectInstance::IsLooping() const
{
    std::lock_guard lock(mutex);
    return isLooping;
}

bool SoundEffectInstance::Record() const
{
    std::lock_guard lock(mutex);
    return record;
}

void SoundEffectInstance::SetRecord(bool value)
{
    std::lock_guard lock(mutex);
    record = value;
}

std::shared_ptr<SoundEffect> SoundEffectInstance::Effect() const
{
    std::lock_guard lock(mutex);
    return effect;
}

float SoundEffectInstance::Position() const
{
    int rate = 0;
    int loopBegin = 0;
    int loopLength = 0;
    {
        std::lock_guard lock(mutex);
        rate = SampleRate();
        loopBegin = loopStart;
        loopLength = loopDuration;
    }
    std::int64_t played = 0;
    {
        std::lock_guard pool(voicePoolMutex);
        if (!voice || rate == 0)
            return 0.0f;
        played = static_cast<std::int64_t>(voice->GetState().SamplesPlayed - voiceStateStartPosition);
    }
    if (loopLength > 0 && played > loopBegin)
        played = loopBegin + (played - loopBegin) % loopLength;
    return static_cast<float>(played) / static_cast<float>(rate);
}

float SoundEffectInstance::PlayedDuration() const
{
    int rate = 0;
    {
        std::lock_guard lock(mutex);
        if (!effect)
            return -1.0f;
        rate = SampleRate();
    }
    std::lock_guard pool(voicePoolMutex);
    if (!voice || rate == 0)
        return -1.0f;
    return static_cast<float>(voice->GetState().SamplesPlayed) / static_cast<float>(rate);
}

} // namespace Veltrix::Core::Sound
