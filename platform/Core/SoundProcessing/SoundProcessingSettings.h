#pragma once

namespace Veltrix::Core::SoundProcessing {

// The voice-change settings handed to the pitch-shift component: pitch in semitones,
// tempo and rate as changes in percent (0 = unchanged). With UsePitchCorrection the
// pitch is chosen from the speaker's voice between AdaptivePitchMale (low voice) and
// AdaptivePitchFemale (high voice).
struct SoundProcessingSettings {
    bool UsePitchCorrection = false;
    float AdaptivePitchMale = 0.0f;
    float AdaptivePitchFemale = 0.0f;
    float Tempo = 0.0f;
    float Pitch = 0.0f;
    float Rate = 0.0f;

    // Pitch starts at the male pitch.
    SoundProcessingSettings(bool usePitchCorrection, int malePitch, int femalePitch, float rate, float tempo)
        : UsePitchCorrection(usePitchCorrection),
          AdaptivePitchMale(static_cast<float>(malePitch)),
          AdaptivePitchFemale(static_cast<float>(femalePitch)),
          Tempo(tempo),
          Pitch(static_cast<float>(malePitch)),
          Rate(rate)
    {
    }
    SoundProcessingSettings(int pitch, float rate, float tempo)
        : SoundProcessingSettings(false, pitch, pitch, rate, tempo)
    {
    }
    SoundProcessingSettings(int pitch, float rate) : SoundProcessingSettings(pitch, rate, 0.0f) {}

    bool operator==(const SoundProcessingSettings&) const = default;
};

} // namespace Veltrix::Core::SoundProcessing
