#pragma once

#include "platform/Core/SoundProcessing/SoundProcessingSettings.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Veltrix::Core::SoundProcessing {

// Adaptive pitch: from the first half second of speech it estimates the speaker's
// fundamental frequency and picks the pitch for a high voice above 300 Hz, else the one
// for a low voice, telling the pitch-shift component when the choice changes.
// Used from the thread that feeds the speech, one at a time.
class PitchCorrection {
public:
    PitchCorrection(int32_t sampleRate, const SoundProcessingSettings& settings);

    bool UsePitchCorrection() const { return usePitchCorrection; }
    bool AlreadyDone() const { return alreadyDone; }
    float CurrentPitch() const { return currentPitch; }

    void HandlePitchCorrection(std::span<const int16_t> block, int32_t length);
    void Reset();

    // Average-magnitude-difference search over lags for 80..400 Hz; the smallest mean
    // wins, ties keep the lag tried first (the longest). 0 when no lag fits.
    static int32_t FindF0(std::span<const int16_t> samples, int32_t count, int32_t sampleRate);

private:
    std::vector<std::vector<int16_t>> sounds;
    std::vector<int32_t> soundLengths;
    int32_t totalSoundLength = 0;
    bool alreadyDone = false;
    int32_t sampleRate;
    int32_t sampleSize;
    bool usePitchCorrection;
    float currentPitch;
    float adaptivePitchMale;
    float adaptivePitchFemale;
};

} // namespace Veltrix::Core::SoundProcessing
