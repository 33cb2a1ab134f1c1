#include "engine/Sound/SoundRecorder.h"

#include "engine/EngineImpl.h"
#include "engine/Sound/SoundEffect.h"
#include "engine/Sound/SoundEffectInstance.h"
#include "engine/SoundProcessing/ShortSampleBuffer.h"
#include "engine/SoundProcessing/SoundMixer.h"
#include "platform/Core/AppConfiguration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace Veltrix::Core::Sound {

using Recording::SoundInfo;

namespace {

int Channels(const SoundEffect& effect)
{
    return effect.Format().Channels;
}

int SampleRate(const SoundEffect& effect)
{
    return static_cast<int>(effect.Format().SamplesPerSec);
}

// Interleaved samples of the whole sound.
std::int32_t FullLength(const SoundEffect& effect)
{
    return effect.AudioSamples() * Channels(effect);
}

std::int32_t SecondsToSamples(const SoundEffect& effect, float seconds)
{
    return static_cast<std::int32_t>(static_cast<float>(SampleRate(effect)) * seconds) * Channels(effect);
}

// Where a noted sound ends, relative to its start; none while that is not known yet.
//
// A looping sound whose loop was left ends once the rest of its data has played from
// where it stood at that moment, so every pass it completed counts in full: a 1.5 s sound
// looping from 0.5 s to 1.0 s whose loop is left 2.2 s after it started stands at 0.7 s
// then and ends at 3.0 s. One pass fewer would end it at 2.5 s and cut its last half
// second, and a loop left in its first pass would end at the loop's end instead of the
// sound's. The reading follows the buffer built from the note (CreateSoundBufferFromInfo),
// which also holds for a sound that joined a recording part of the way through.
std::optional<std::int64_t> EndOf(const SoundInfo& info)
{
    const std::int64_t full = FullLength(*info.Effect);
    if (info.LoopDuration <= 0)
        return full;
    if (info.LoopStopped < 0)
        return std::nullopt;
    const std::int64_t begin = info.PlayStart;
    const std::int64_t loopLength = info.LoopDuration;
    const std::int64_t loopEnd = static_cast<std::int64_t>(info.LoopStart) + loopLength;
    // Read from past its loop's end, it plays straight out.
    if (begin >= loopEnd)
        return std::max<std::int64_t>(full - begin, 0);
    // Until the first loop end the reading runs straight on; after it, round the loop. A
    // loop left just as a pass ends stands at the loop's end.
    const std::int64_t firstPass = loopEnd - begin;
    const std::int64_t left = info.LoopStopped;
    const std::int64_t position =
        left <= firstPass ? begin + left : info.LoopStart + (left - firstPass - 1) % loopLength + 1;
    return left + std::max<std::int64_t>(full - position, 0);
}
} // namespace

SoundRecorder& SoundRecorder::Instance()
{
    static SoundRecorder instance;
    return instance;
}

int SoundRecorder::SamplesPerFrame(const SoundEffect& effect)
{
    return static_cast<int>(static_cast<float>(SampleRate(effect)) / static_cast<float>(EngineImpl::FPS)) *
           Channels(effect);
}

std::int32_t SoundRecorder::NowLocked(const SoundEffect& effect) const
{
    return static_cast<std::int32_t>(frame * SamplesPerFrame(effect));
}

void SoundRecorder::OnSoundPlayed(const std::shared_ptr<SoundEffectInstance>& instance)
{
    if (!instance)
        return;
    auto effect = instance->Effect();
    if (!effect)
        return;
    std::lock_guard lock(mutex);
    if (playingSoundEffects.contains(instance.get()))
        return;
    auto info = std::make_shared<SoundInfo>();
    info->Effect = effect;
    info->Start = NowLocked(*effect);
    info->PlayStart = SecondsToSamples(*effect, instance->PlayStart());
    info->LoopStart = SecondsToSamples(*effect, instance->LoopStart());
    info->LoopDuration = SecondsToSamples(*effect, instance->LoopDuration());
    playingSoundEffects.emplace(instance.get(), Playing{instance, info});
    if (recording)
        sounds.push_back(std::move(info));
}

void SoundRecorder::OnSoundStopped(const std::shared_ptr<SoundEffectInstance>& instance)
{
    std::lock_guard lock(mutex);
    auto found = playingSoundEffects.find(instance.get());
    if (found == playingSoundEffects.end())
        return;
    auto& info = *found->second.Info;
    info.Duration = NowLocked(*info.Effect) - info.Start;
    playingSoundEffects.erase(found);
}

void SoundRecorder::OnSoundLoopingStopped(const std::shared_ptr<SoundEffectInstance>& instance)
{
    std::lock_guard lock(mutex);
    auto found = playingSoundEffects.find(instance.get());
    if (found == playingSoundEffects.end())
        return;
    auto& info = *found->second.Info;
    info.LoopStopped = NowLocked(*info.Effect) - info.Start;
}

void SoundRecorder::IncreaseFrame()
{
    std::lock_guard lock(mutex);
    ++frame;
    std::erase_if(playingSoundEffects, [this](auto& entry) {
        auto& info = *entry.second.Info;
        const auto end = EndOf(info);
        if (!end || NowLocked(*info.Effect) - info.Start < *end)
            return false;
        info.Duration = static_cast<std::int32_t>(*end);
        return true;
    });
}

void SoundRecorder::StartRecording()
{
    std::lock_guard lock(mutex);
    recording = true;
    sounds.clear();
    for (auto& [key, playing] : playingSoundEffects) {
        JoinRecordingLocked(*playing.Info);
        sounds.push_back(playing.Info);
    }
    frame = 0;
}

// A sound already playing joins the recording at its start, read from where it is now.
void SoundRecorder::JoinRecordingLocked(SoundInfo& info)
{
    const std::int32_t elapsed = NowLocked(*info.Effect) - info.Start;
    const std::int32_t full = FullLength(*info.Effect);
    info.Start = 0;
    if (info.LoopDuration <= 0) {
        info.PlayStart = std::min(elapsed, full);
        return;
    }
    const std::int32_t oldPlayStart = info.PlayStart;
    const std::int32_t played = (info.LoopStopped < 0 ? elapsed : info.LoopStopped) - oldPlayStart;
    const float k = static_cast<float>(played - info.LoopStart) / static_cast<float>(info.LoopDuration);
    info.PlayStart = info.LoopStart + static_cast<std::int32_t>((k - std::floor(k)) * static_cast<float>(info.LoopDuration));
    if (info.LoopStopped > 0) {
        const std::int32_t sinceLeft =
            elapsed - (info.LoopStart + static_cast<std::int32_t>(static_cast<float>(info.LoopDuration) * k) + oldPlayStart);
        if (sinceLeft > 0)
            info.PlayStart = std::min(info.PlayStart + sinceLeft, full);
    }
}

void SoundRecorder::StopRecording()
{
    std::lock_guard lock(mutex);
    recording = false;
    for (auto& [key, playing] : playingSoundEffects) {
        auto& info = *playing.Info;
        if (info.LoopDuration > 0 && info.Duration < 0)
            info.Duration = NowLocked(*info.Effect) - info.Start;
    }
    playingSoundEffects.clear();
}

std::vector<SoundInfo> SoundRecorder::Sounds() const
{
    std::lock_guard lock(mutex);
    std::vector<SoundInfo> copies;
    copies.reserve(sounds.size());
    for (const auto& info : sounds)
        copies.push_back(*info);
    return copies;
}

bool SoundRecorder::IsRecording() const
{
    std::lock_guard lock(mutex);
    return recording;
}

std::vector<std::uint8_t> SoundRecorder::GetRecordedSoundBuffer(float maxLength)
{
    std::vector<std::uint8_t> track;
    SoundProcessing::SoundMixer mixer(track);
    for (const auto& info : Sounds())
        if (auto buffer = CreateSoundBufferFromInfo(info))
            mixer.Add(std::move(buffer));
    mixer.Process();
    if (maxLength > 0 && !track.empty()) {
        const auto samples = static_cast<std::size_t>(static_cast<float>(AppConfiguration::AudioSampleRate()) * maxLength);
        track.resize(samples * static_cast<std::size_t>(AppConfiguration::AudioBitDepth() / 8));
    }
    return track;
}

std::shared_ptr<SoundProcessing::ShortSampleBuffer> SoundRecorder::CreateSoundBufferFromInfo(const SoundInfo& info)
{
    if (!info.Effect)
        return nullptr;
    const auto data = info.Effect->Buffer().Data;
    const int s = info.Effect->Format().BitsPerSample / 8;
    if (!data || s == 0)
        return nullptr;
    std::int64_t d = info.Duration;
    if (d == 0)
        d = SamplesPerFrame(*info.Effect);
    else if (d < 0)
        d = info.Effect->AudioSamples();

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s * d));
    std::int64_t position = static_cast<std::int64_t>(s) * info.PlayStart;   // in the effect's data, bytes
    // Copies up to `samples` samples from the data at `position` into the buffer at sample t.
    auto read = [&](std::int64_t t, std::int64_t samples) {
        const std::int64_t available = std::max<std::int64_t>(static_cast<std::int64_t>(data->size()) - position, 0);
        const std::int64_t room = static_cast<std::int64_t>(bytes.size()) - s * t;
        const std::int64_t count = std::min({s * samples, available, room});
        if (count > 0)
            std::memcpy(bytes.data() + s * t, data->data() + position, static_cast<std::size_t>(count));
        position += std::max<std::int64_t>(count, 0);
    };

    if (info.LoopDuration <= 0) {
        read(0, d);
        return std::make_shared<SoundProcessing::ShortSampleBuffer>(std::move(bytes), info.Start, static_cast<int>(d));
    }
    const std::int64_t loopEnd = static_cast<std::int64_t>(info.LoopStart) + info.LoopDuration;
    for (std::int64_t t = 0; t < d;) {
        const std::int64_t pos = position / s;
        std::int64_t o = d - t;
        bool jump = false;
        // A sound read from past its loop's end plays out to the end without looping.
        if ((t < info.LoopStopped || info.LoopStopped < 0) && pos < loopEnd) {
            o = loopEnd - pos;
            jump = true;
            if (info.LoopStopped >= 1 && t + o >= info.LoopStopped) {
                o = info.LoopStopped - t;
                jump = false;
            }
        }
        read(t, o);
        if (jump)
            position = static_cast<std::int64_t>(s) * info.LoopStart;
        t += o;
    }
    return std::make_shared<SoundProcessing::ShortSampleBuffer>(std::move(bytes), info.Start, static_cast<int>(d));
}

} // namespace Veltrix::Core::Sound
