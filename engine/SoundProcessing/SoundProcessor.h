#pragma once

#include "engine/SoundProcessing/PitchCorrection.h"
#include "engine/SoundProcessing/SoundFrame.h"
#include "platform/Core/SoundProcessing/SoundProcessingSettings.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace Veltrix::Core::SoundProcessing {

// Speech detection and the voice change. Blocks of captured 16-bit mono samples arrive one
// by one (AddData); the processor tracks the background level from the maxima of the last
// five blocks, notices when speech starts and when it ends, and keeps the speech. Read
// turns the kept speech into the character's voice: resampled to the app's rate,
// pitch-shifted, with the loudness of each mouth frame's chunk.
//
// Thread-safe: blocks arrive on the capture thread, clears come from the UI thread and
// reads from whichever thread builds the talk animation. The pitch shift itself runs
// outside the processor's lock.
class SoundProcessor {
public:
    static constexpr double SILENT_ENVIRON_REL_DELTA_START = 1.3;
    static constexpr double SILENT_ENVIRON_REL_DELTA_END = 1.2;
    static constexpr int32_t SILENT_ENVIRON_ABS_DELTA_START = 2000;
    static constexpr int32_t SILENT_ENVIRON_ABS_DELTA_END = 1000;
    static constexpr int32_t AUDIO_CHUNK_AMP_BINS = 32;
    static constexpr int32_t AUDIO_CHUNK_AMP_BIN_SIZE = 1024;
    static constexpr int32_t AVG_LAST_FRAMES_COUNT = 5;

    // Inactive until set so; input at 48000 Hz until the microphone's rate is known.
    SoundProcessor(SoundProcessingSettings settings, int32_t listenDuration, float normalListenTimeout,
                   float longerListenTimeout, bool longerListening, int32_t sampleRate = 48000);

    bool Active() const;
    void SetActive(bool value);

    // One block of captured samples. Once the speech has ended, blocks are ignored until
    // the next Clear.
    void AddData(std::span<const int16_t> block);
    // Forgets the speech and starts waiting for the next; the background window stays.
    void Clear();
    // Longer listening waits longerListenTimeout of silence before speech ends.
    void UpdateLongerListening(bool longerListening);
    void ChangeSoundProcessingSampleRate(int32_t rate);
    void ChangeSoundProcessingSettings(const std::optional<SoundProcessingSettings>& settings);

    // The speech up to its last loud block in the voice of the character (16-bit at the
    // app's rate); none when inactive or nothing loud was recorded. It stays recorded
    // until Clear.
    std::optional<std::vector<int16_t>> Read();
    // The loudness of each chunk of the last Read, in multiples of the bin size.
    std::vector<int32_t> GetAudioAmplitudeChunks() const;
    // Every recorded block joined, resampled to the app's rate when asked.
    std::vector<int16_t> GetOriginalSound(bool resampleToAppRate) const;

    bool DidDetectSound() const;
    bool ShouldStopRecording() const;
    int32_t SampleRate() const;
    int32_t AudioChunkFrameSize() const;
    // The background level: the mean of the last five block maxima.
    int16_t BackgroundLevel() const;
    float SilenceMaxDurationInSeconds() const;

    // Linear-interpolation resampling of n samples from rate `from` to rate `to`.
    static std::vector<int16_t> ResampleShortBuffer(std::span<const int16_t> input, int32_t from, int32_t to);
    // The same, normalised to floats in [-1, 1].
    static std::vector<float> ShortToNormalizedFloatArray(std::span<const int16_t> input, int32_t from, int32_t to);
    // The loudness of each chunk of `chunkSize` samples: the bin size times the highest
    // bin of the chunk's histogram holding more than chunkSize / 50 samples (0 for none),
    // after scaling by a factor that shrinks with the background level.
    static std::vector<int32_t> AmplitudeChunks(std::span<const int16_t> samples, int32_t chunkSize, int16_t level);
    // Floats times 32767 as 16-bit values (limited to the 16-bit range); count < 0 means all.
    static void NormalizedFloatToShortArray(std::span<const float> input, std::span<int16_t> output, int32_t count);

private:
    struct Kept {
        std::vector<int16_t> Samples;
        int32_t SampleRate = 0;
        int32_t ChunkSize = 0;
        int16_t Level = 0;
    };

    void ClearLocked();
    void UpdateWindowLocked(int32_t blockMax);
    bool StartsSpeechLocked(std::span<const int16_t> block) const;
    bool IsSilentLocked(std::span<const int16_t> block) const;
    std::optional<Kept> KeptSpeechLocked() const;
    static std::vector<int16_t> ProcessSoundBuffer(const std::vector<int16_t>& samples, int32_t sampleRate,
                                                   const SoundProcessingSettings& settings);

    mutable std::mutex mutex;
    bool active = false;
    int32_t sampleRate;
    int32_t AUDIO_CHUNK_FRAME_SIZE;
    float silenceMaxDurationInSeconds;
    bool shouldStopRecording = false;
    bool didDetectSound = false;
    int32_t mSilenceCounter = 0;
    int32_t mFramesAnalyzed = 0;
    std::array<int32_t, AVG_LAST_FRAMES_COUNT> mAudioBufferLastFramesMax{};
    int32_t mAudioBufferProcessedSilenceFrames = 0;
    int16_t mAudioBufferAvgSampleValue = 0;
    std::vector<int32_t> mAudioAmpChunks;
    int32_t maxNumberOfSamples;
    int32_t listenDuration;
    float normalListenTimeout;
    float longerListenTimeout;
    SoundProcessingSettings settings;
    PitchCorrection pitchCorrection;
    std::vector<SoundFrame> origSnd;
    int32_t originalSoundBufferLength = 0;
};

} // namespace Veltrix::Core::SoundProcessing
