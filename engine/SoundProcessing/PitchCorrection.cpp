/*
 * Collects incoming speech blocks until half a second of samples (sampleRate / 2) has arrived,
 * then estimates the fundamental frequency with an average-magnitude-difference search. It chooses
 * the female pitch above 300 Hz and the male pitch otherwise, and passes the choice to SoundTouch
 * only when it differs from the current one. After one estimate it ignores further blocks until
 * Reset clears the collected data.
 */
#include "engine/SoundProcessing/PitchCorrection.h"

#include "engine/SoundProcessing/SoundTouchLib/SoundTouch.h"

#include <cstdlib>

namespace Veltrix::Core::SoundProcessing {

namespace {

constexpr int32_t HighVoiceHz = 300;
constexpr int32_t LowestHz = 80;
constexpr int32_t HighestHz = 400;

} // namespace

PitchCorrection::PitchCorrection(int32_t sampleRate, const SoundProcessingSettings& settings)
    : sampleRate(sampleRate),
      sampleSize(sampleRate / 2),
      usePitchCorrection(settings.UsePitchCorrection),
      currentPitch(settings.AdaptivePitchMale),
      adaptivePitchMale(settings.AdaptivePitchMale),
      adaptivePitchFemale(settings.AdaptivePitchFemale)
{
}

void PitchCorrection::HandlePitchCorrection(std::span<const int16_t> block, int32_t length)
{
    if (alreadyDone)
        return;
    // The whole block is stored, but only its first `length` samples are used when the blocks are
    // joined.
    sounds.emplace_back(block.begin(), block.end());
    soundLengths.push_back(length);
    totalSoundLength += length;
    if (totalSoundLength < sampleSize)
        return;

    // Set before estimating, so every later block returns at the top until Reset.
    alreadyDone = true;
    std::vector<int16_t> joined;
    joined.reserve(static_cast<size_t>(totalSoundLength));
    for (size_t i = 0; i < sounds.size(); ++i)
        joined.insert(joined.end(), sounds[i].begin(), sounds[i].begin() + soundLengths[i]);
    const int32_t f0 = FindF0(joined, static_cast<int32_t>(joined.size()), sampleRate);
    // A result of 0, meaning no lag fitted, also picks the male pitch.
    const float pitch = f0 > HighVoiceHz ? adaptivePitchFemale : adaptivePitchMale;
    if (pitch != currentPitch) {
        currentPitch = pitch;
        SoundTouchLib::SoundTouch::SetPitch(pitch);
    }
}

void PitchCorrection::Reset()
{
    sounds.clear();
    soundLengths.clear();
    totalSoundLength = 0;
    sampleSize = sampleRate / 2;
    alreadyDone = false;
}

int32_t PitchCorrection::FindF0(std::span<const int16_t> samples, int32_t count, int32_t sampleRate)
{
    int32_t bestLag = 0;
    double bestMean = 0;
    // At 48000 Hz the lags run from 600 (80 Hz) down to 121, because 48000 / 400 + 1 leaves out
    // lag 120.
    for (int32_t lag = sampleRate / LowestHz; lag >= sampleRate / HighestHz + 1; --lag) {
        // Lags with no overlapping pair of samples are skipped.
        if (count - lag < 1)
            continue;
        int64_t sum = 0;
        for (int32_t k = 0; k < count - lag; ++k)
            sum += std::abs(int32_t(samples[static_cast<size_t>(k)]) - samples[static_cast<size_t>(k + lag)]);
        const double mean = static_cast<double>(sum) / (count - lag);
        if (bestLag == 0 || mean < bestMean) {
            bestLag = lag;
            bestMean = mean;
        }
    }
    // Integer division: lag 160 at 48000 Hz gives exactly 300, which counts as a low voice.
    return bestLag == 0 ? 0 : sampleRate / bestLag;
}

} // namespace Veltrix::Core::SoundProcessing
