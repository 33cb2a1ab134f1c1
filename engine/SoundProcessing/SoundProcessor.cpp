/*
 * Detects speech in blocks of captured 16-bit samples and turns the kept speech into the processed
 * voice. AddData runs under the instance mutex. Before speech, each block feeds a five-slot window
 * of block maxima whose mean is the background level, until a block loud enough against that level
 * starts the speech. After that, each block is stored and tested for silence, and a long enough
 * silence run or the listen-duration cap sets shouldStopRecording. Read snapshots the speech under
 * the lock, then resamples it and runs it through the process-wide SoundTouch component under a
 * separate global lock, outside the instance lock.
 */
#include "engine/SoundProcessing/SoundProcessor.h"

#include "engine/Engine.h"
#include "engine/SoundProcessing/SoundTouchLib/SoundTouch.h"
#include "platform/Core/AppConfiguration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace Veltrix::Core::SoundProcessing {

namespace {

// The component has one configuration for the whole process.
std::mutex soundTouchLock;

// Frames per second of the engine; the engine's rate before one runs.
int32_t EngineFps()
{
    const auto engine = Engine::Instance();
    // Sample rate divided by this gives the samples per rendered frame, e.g. 48000 / 10 = 4800
    // before an engine exists.
    return engine ? engine->GetFPS() : 10;
}

// Widening before std::abs makes -32768 give 32768 instead of overflowing a 16-bit value.
int32_t Abs(int16_t sample) { return std::abs(static_cast<int32_t>(sample)); }

// The peak absolute sample of the block; an empty block gives 0.
int32_t BlockMax(std::span<const int16_t> block)
{
    int32_t max = 0;
    for (const int16_t s : block)
        max = std::max(max, Abs(s));
    return max;
}

// Strictly greater: a sample equal to the threshold is not counted.
int32_t CountAbove(std::span<const int16_t> block, int32_t threshold)
{
    return static_cast<int32_t>(std::count_if(block.begin(), block.end(), [&](int16_t s) { return Abs(s) > threshold; }));
}

int16_t ToShort(float value)
{
    // Clamping in float first makes out-of-range values saturate; the cast then truncates
    // fractions toward zero.
    return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

// Where output sample i of m falls between two of n input samples, and how much of the
// upper one it takes. The weight keeps the product's formula (positions over n, not n - 1).
struct Interpolation {
    // Input indices with Lo <= Hi <= n - 1.
    size_t Lo;
    size_t Hi;
    float Weight;
};

// Trace for i = 1, m = 4, n = 3: f = 0.25, p = 0.5, lo = 0, hi = 1, loPos = 0, hiPos = 1/3, so
// weight = 0.75 and the output is 0.75 of input[1] plus 0.25 of input[0]. For i = 0 both indices
// are 0 and hiPos is 0, so weight stays 0 and input[0] is taken; when lo == hi > 0 the weight is
// 1.
Interpolation InterpolationAt(int32_t i, int32_t m, int32_t n)
{
    const float f = static_cast<float>(i) / static_cast<float>(m);
    const float p = static_cast<float>(n - 1) * f;
    const auto lo = static_cast<int32_t>(std::floor(p));
    const auto hi = std::min(static_cast<int32_t>(std::ceil(p)), n - 1);
    const float loPos = static_cast<float>(lo) / static_cast<float>(n);
    const float hiPos = static_cast<float>(hi) / static_cast<float>(n);
    float weight = 0.0f;
    if (hiPos != 0.0f)
        weight = hiPos == loPos ? 1.0f : std::min((f - loPos) / (hiPos - loPos), 1.0f);
    return {static_cast<size_t>(lo), static_cast<size_t>(hi), weight};
}

// Linear interpolation of n samples at rate `from` into truncate(to / from x n) samples
// at rate `to` (in single precision), each interpolated value converted by `convert`.
template <typename T, typename Convert>
std::vector<T> Resample(std::span<const int16_t> input, int32_t from, int32_t to, Convert convert)
{
    const auto n = static_cast<int32_t>(input.size());
    // E.g. 100 samples from 48000 to 16000 Hz: 0.3333 x 100 = 33.33, truncated to 33.
    const auto m = static_cast<int32_t>(static_cast<float>(to) / static_cast<float>(from) * static_cast<float>(n));
    // A negative m gives an empty vector. With an empty input m is 0, so the loop never calls
    // InterpolationAt with n = 0.
    std::vector<T> output(static_cast<size_t>(std::max(m, 0)));
    for (int32_t i = 0; i < m; ++i) {
        const auto [lo, hi, w] = InterpolationAt(i, m, n);
        output[static_cast<size_t>(i)] = convert(static_cast<float>(input[hi]) * w + static_cast<float>(input[lo]) * (1 - w));
    }
    return output;
}

} // namespace

// The parameters shadow the members, so each initializer reads the argument. E.g. listenDuration
// 10 at 48000 Hz caps the speech at 480000 samples.
SoundProcessor::SoundProcessor(SoundProcessingSettings settings, int32_t listenDuration, float normalListenTimeout,
                               float longerListenTimeout, bool longerListening, int32_t sampleRate)
    : sampleRate(sampleRate),
      AUDIO_CHUNK_FRAME_SIZE(sampleRate / EngineFps()),
      silenceMaxDurationInSeconds(longerListening ? longerListenTimeout : normalListenTimeout),
      maxNumberOfSamples(listenDuration * sampleRate),
      listenDuration(listenDuration),
      normalListenTimeout(normalListenTimeout),
      longerListenTimeout(longerListenTimeout),
      settings(settings),
      pitchCorrection(sampleRate, settings)
{
}

bool SoundProcessor::Active() const
{
    std::lock_guard lock(mutex);
    return active;
}

// Switching off keeps what is recorded. While inactive, AddData drops blocks and Read returns
// none.
void SoundProcessor::SetActive(bool value)
{
    std::lock_guard lock(mutex);
    active = value;
}

void SoundProcessor::AddData(std::span<const int16_t> block)
{
    std::lock_guard lock(mutex);
    if (!active)
        return;
    // Only tested against 1, so the first block after a clear always goes to the background
    // window.
    ++mFramesAnalyzed;
    const auto n = static_cast<int32_t>(block.size());
    bool silent = false;
    if (!didDetectSound) {
        // The first block after a clear only measures the background.
        if (mFramesAnalyzed > 1 && StartsSpeechLocked(block))
            didDetectSound = true;
        else
            UpdateWindowLocked(BlockMax(block));
        // Blocks before the speech are not stored; the starting block falls through and is kept.
        if (!didDetectSound)
            return;
    } else {
        // The speech has ended: nothing more is kept until the next clear.
        if (shouldStopRecording)
            return;
        // The starting block is not counted here. E.g. at 48000 Hz with 4800-sample blocks and a
        // 10 s cap, the 100th block after it reaches 480000. That block stops the recording but is
        // still stored as not silent.
        originalSoundBufferLength += n;
        if (originalSoundBufferLength >= maxNumberOfSamples)
            shouldStopRecording = true;
        if (!shouldStopRecording) {
            silent = IsSilentLocked(block);
            if (silent) {
                ++mSilenceCounter;
                mAudioBufferProcessedSilenceFrames += n;
                // E.g. with 4800-sample blocks at 48000 Hz and a 1.5 s timeout, the 15th silent
                // block in a row gives 72000 / 48000 = 1.5 and stops. That block is still stored,
                // marked silent.
                if (static_cast<float>(mAudioBufferProcessedSilenceFrames) / static_cast<float>(sampleRate)
                    >= silenceMaxDurationInSeconds)
                    shouldStopRecording = true;
                // Silence that goes on is the new background, measured for the next speech.
                if (mSilenceCounter > 1) {
                    // Only the window moves; the mean is not recomputed, so silence tests in this
                    // speech keep the level measured before it.
                    std::shift_left(mAudioBufferLastFramesMax.begin(), mAudioBufferLastFramesMax.end(), 1);
                    mAudioBufferLastFramesMax.back() = BlockMax(block);
                }
            } else {
                // A loud block restarts the run, so the timeout counts only consecutive silence.
                mSilenceCounter = 0;
                mAudioBufferProcessedSilenceFrames = 0;
            }
        }
    }
    // Only stored blocks, from the speech's first block on, reach the pitch correction.
    if (pitchCorrection.UsePitchCorrection() && !pitchCorrection.AlreadyDone())
        pitchCorrection.HandlePitchCorrection(block, n);
    // The flag is false for the starting block and for the block that hit the cap.
    // KeptSpeechLocked trims trailing silent blocks by it.
    origSnd.push_back({std::vector<int16_t>(block.begin(), block.end()), silent});
}

void SoundProcessor::UpdateWindowLocked(int32_t blockMax)
{
    // The oldest maximum drops out. E.g. maxima 100, 200, 300, 400, 500 give 1500 / 5 = 300 by
    // integer division.
    std::shift_left(mAudioBufferLastFramesMax.begin(), mAudioBufferLastFramesMax.end(), 1);
    mAudioBufferLastFramesMax.back() = blockMax;
    const int32_t sum = std::accumulate(mAudioBufferLastFramesMax.begin(), mAudioBufferLastFramesMax.end(), 0);
    mAudioBufferAvgSampleValue = static_cast<int16_t>(sum / AVG_LAST_FRAMES_COUNT);
}

bool SoundProcessor::StartsSpeechLocked(std::span<const int16_t> block) const
{
    if (block.empty())
        return false;
    int64_t total = 0;
    for (const int16_t s : block)
        total += Abs(s);
    // A block whose mean absolute sample is under 50 never starts speech, whatever the background.
    if (total / static_cast<int64_t>(block.size()) < 50)
        return false;
    const int32_t level = mAudioBufferAvgSampleValue;
    // The relative term wins above a level of about 6667. Level 1000 gives max(1300, 3000) = 3000;
    // level 10000 gives max(13000, 12000) = 13000.
    const int32_t threshold = std::max(static_cast<int32_t>(level * SILENT_ENVIRON_REL_DELTA_START),
                                       level + SILENT_ENVIRON_ABS_DELTA_START);
    return CountAbove(block, threshold) > 20;
}

bool SoundProcessor::IsSilentLocked(std::span<const int16_t> block) const
{
    const int32_t level = mAudioBufferAvgSampleValue;
    // A 16-bit value: a background above about 27300 would leave the range, so the
    // threshold stops at full scale instead of wrapping to a negative one.
    const int32_t threshold = std::min(std::max(static_cast<int32_t>(level * SILENT_ENVIRON_REL_DELTA_END),
                                                level + SILENT_ENVIRON_ABS_DELTA_END),
                                       32767);
    // The relative term wins above a level of 5000; e.g. level 3000 gives max(3600, 4000) = 4000.
    // A block with exactly 20 samples above the threshold counts as not silent.
    return CountAbove(block, threshold) < 20;
}

void SoundProcessor::Clear()
{
    std::lock_guard lock(mutex);
    // ClearLocked expects the mutex held; the mutex is not recursive, so locked callers must call
    // ClearLocked, not Clear.
    ClearLocked();
}

void SoundProcessor::ClearLocked()
{
    if (!origSnd.empty()) {
        origSnd.clear();
        // With no frames the length is already 0, since it only grows after the speech's first
        // block is stored.
        originalSoundBufferLength = 0;
    }
    mAudioBufferProcessedSilenceFrames = 0;
    didDetectSound = false;
    shouldStopRecording = false;
    mSilenceCounter = 0;
    // The window of maxima is kept, and the first block after the clear recomputes this mean from
    // it.
    mAudioBufferAvgSampleValue = 0;
    mFramesAnalyzed = 0;
    pitchCorrection.Reset();
}

void SoundProcessor::UpdateLongerListening(bool longerListening)
{
    std::lock_guard lock(mutex);
    // Takes effect on the current silence run, since AddData compares against the field at each
    // silent block.
    silenceMaxDurationInSeconds = longerListening ? longerListenTimeout : normalListenTimeout;
}

void SoundProcessor::ChangeSoundProcessingSampleRate(int32_t rate)
{
    if (rate <= 0)
        return;   // no format known: keep the one we have rather than divide by zero
    std::lock_guard lock(mutex);
    sampleRate = rate;
    // E.g. rate 16000 with 10 fps gives chunks of 1600 samples.
    maxNumberOfSamples = rate * listenDuration;
    AUDIO_CHUNK_FRAME_SIZE = rate / EngineFps();
    pitchCorrection = PitchCorrection(rate, settings);
    // Speech recorded at the old rate is dropped, so blocks at two rates are never joined.
    ClearLocked();
}

void SoundProcessor::ChangeSoundProcessingSettings(const std::optional<SoundProcessingSettings>& value)
{
    if (!value)
        return;
    std::lock_guard lock(mutex);
    settings = *value;
    pitchCorrection = PitchCorrection(sampleRate, settings);
    // A speech in progress is dropped along with the old settings.
    ClearLocked();
}

std::optional<std::vector<int16_t>> SoundProcessor::Read()
{
    // Samples, rate, chunk size, level and settings are copied together under the lock. The slow
    // processing then runs without blocking AddData and cannot mix values changed during it.
    const auto [kept, voice] = [this] {
        std::lock_guard lock(mutex);
        return std::pair{KeptSpeechLocked(), settings};
    }();
    // The amplitude chunks of an earlier Read are left as they were.
    if (!kept)
        return std::nullopt;
    auto processed = ProcessSoundBuffer(kept->Samples, kept->SampleRate, voice);
    auto chunks = AmplitudeChunks(processed, kept->ChunkSize, kept->Level);
    {
        std::lock_guard lock(mutex);
        // Read does not clear the recording: another Read processes the same speech again.
        mAudioAmpChunks = std::move(chunks);
    }
    return processed;
}

std::optional<SoundProcessor::Kept> SoundProcessor::KeptSpeechLocked() const
{
    if (!active || origSnd.empty())
        return std::nullopt;
    // E.g. frames loud, silent, loud, silent, silent: the search stops at the third, and base()
    // points at the fourth, so three frames are joined.
    const auto lastLoud = std::find_if(origSnd.rbegin(), origSnd.rend(), [](const SoundFrame& f) { return !f.IsSilence; });
    if (lastLoud == origSnd.rend())
        return std::nullopt;
    const auto end = lastLoud.base();   // one past the last loud block
    Kept kept{{}, sampleRate, AUDIO_CHUNK_FRAME_SIZE, mAudioBufferAvgSampleValue};
    for (auto it = origSnd.begin(); it != end; ++it)
        kept.Samples.insert(kept.Samples.end(), it->Data.begin(), it->Data.end());
    // Possible only when the kept loud blocks were empty.
    if (kept.Samples.empty())
        return std::nullopt;
    return kept;
}

std::vector<int16_t> SoundProcessor::ProcessSoundBuffer(const std::vector<int16_t>& samples, int32_t rate,
                                                        const SoundProcessingSettings& voice)
{
    const int32_t appRate = AppConfiguration::AudioSampleRate();
    std::vector<float> input;
    if (rate == appRate) {
        input.resize(samples.size());
        // The direct path does not clamp: -32768 maps slightly below -1.
        std::transform(samples.begin(), samples.end(), input.begin(), [](int16_t s) { return s / 32767.0f; });
    } else {
        input = ShortToNormalizedFloatArray(samples, rate, appRate);
    }

    std::vector<float> output;
    int32_t written = 0;
    {
        // Holding the global lock across configure and process keeps another processor from
        // reconfiguring the shared component between the two calls.
        std::lock_guard lock(soundTouchLock);
        SoundTouchLib::SoundTouch::InitSoundTouch(voice.Tempo, voice.Pitch, voice.Rate, appRate);
        // Output room is twice the input length, so at most that many samples come back.
        written = SoundTouchLib::SoundTouch::ProcessSound(input, output, static_cast<int32_t>(input.size() * 2), true);
    }
    std::vector<int16_t> result(static_cast<size_t>(written));
    // The count is capped by both buffers' sizes, so result holds exactly the written samples.
    NormalizedFloatToShortArray(output, result, written);
    return result;
}

std::vector<int32_t> SoundProcessor::AmplitudeChunks(std::span<const int16_t> samples, int32_t chunkSize, int16_t level)
{
    // Guards the division below.
    if (chunkSize <= 0)
        return {};
    const auto n = static_cast<int32_t>(samples.size());
    // E.g. n = 10000 with 4800-sample chunks gives 2 chunks, and the last 400 samples are left
    // out. n = 3000 gives one short chunk, and n = 0 one chunk of value 0.
    const int32_t count = n > chunkSize ? n / chunkSize : 1;
    // Level 1000 gives 0.65; from level 2000 on the factor stays at its floor of 0.3.
    const float factor = std::max(1.0f - static_cast<float>(level) * 0.00035f, 0.3f);
    // E.g. 4800 / 50 = 96, so a bin needs 97 samples to count.
    const int32_t enough = chunkSize / 50;
    std::vector<int32_t> chunks(static_cast<size_t>(count), -1);
    for (int32_t c = 0; c < count; ++c) {
        std::array<int32_t, AUDIO_CHUNK_AMP_BINS> histogram{};
        const int32_t begin = c * chunkSize;
        const int32_t end = std::min(begin + chunkSize, n);
        for (int32_t k = begin; k < end; ++k) {
            // E.g. a sample of 20000 at factor 0.65 gives 13000 / 1024 = 12.7, bin 12, value
            // 12288. The top value 32768 x 1 lands on 32 and is held to bin 31.
            const auto bin = static_cast<int32_t>(static_cast<float>(Abs(samples[static_cast<size_t>(k)])) * factor
                                                  / AUDIO_CHUNK_AMP_BIN_SIZE);
            ++histogram[static_cast<size_t>(std::min(bin, AUDIO_CHUNK_AMP_BINS - 1))];
        }
        int32_t value = 0;
        for (int32_t bin = AUDIO_CHUNK_AMP_BINS - 1; bin >= 0; --bin) {
            if (histogram[static_cast<size_t>(bin)] > enough) {
                value = bin * AUDIO_CHUNK_AMP_BIN_SIZE;
                break;
            }
        }
        chunks[static_cast<size_t>(c)] = value;
    }
    return chunks;
}

std::vector<int32_t> SoundProcessor::GetAudioAmplitudeChunks() const
{
    std::lock_guard lock(mutex);
    return mAudioAmpChunks;
}

std::vector<int16_t> SoundProcessor::GetOriginalSound(bool resampleToAppRate) const
{
    std::vector<int16_t> joined;
    int32_t rate = 0;
    {
        std::lock_guard lock(mutex);
        // Every block is joined, trailing silence included; the rate is read under the same lock
        // so it matches the blocks.
        for (const auto& frame : origSnd)
            joined.insert(joined.end(), frame.Data.begin(), frame.Data.end());
        rate = sampleRate;
    }
    const int32_t appRate = AppConfiguration::AudioSampleRate();
    if (!resampleToAppRate || rate == appRate || joined.empty())
        return joined;
    // Resampling runs after the lock is released.
    return ResampleShortBuffer(joined, rate, appRate);
}

bool SoundProcessor::DidDetectSound() const
{
    std::lock_guard lock(mutex);
    return didDetectSound;
}

bool SoundProcessor::ShouldStopRecording() const
{
    std::lock_guard lock(mutex);
    return shouldStopRecording;
}

int32_t SoundProcessor::SampleRate() const
{
    std::lock_guard lock(mutex);
    return sampleRate;
}

int32_t SoundProcessor::AudioChunkFrameSize() const
{
    std::lock_guard lock(mutex);
    return AUDIO_CHUNK_FRAME_SIZE;
}

int16_t SoundProcessor::BackgroundLevel() const
{
    std::lock_guard lock(mutex);
    return mAudioBufferAvgSampleValue;
}

float SoundProcessor::SilenceMaxDurationInSeconds() const
{
    std::lock_guard lock(mutex);
    return silenceMaxDurationInSeconds;
}

std::vector<int16_t> SoundProcessor::ResampleShortBuffer(std::span<const int16_t> input, int32_t from, int32_t to)
{
    return Resample<int16_t>(input, from, to, [](float value) { return ToShort(value); });
}

std::vector<float> SoundProcessor::ShortToNormalizedFloatArray(std::span<const int16_t> input, int32_t from, int32_t to)
{
    return Resample<float>(input, from, to, [](float value) { return std::clamp(value / 32767.0f, -1.0f, 1.0f); });
}

void SoundProcessor::NormalizedFloatToShortArray(std::span<const float> input, std::span<int16_t> output, int32_t count)
{
    // E.g. count -1 with 10 inputs and 8 outputs gives n = 10, but the loop stops at 8; count 5
    // gives 5.
    const size_t n = count < 0 ? input.size() : std::min({static_cast<size_t>(count), input.size(), output.size()});
    for (size_t i = 0; i < n && i < output.size(); ++i)
        output[i] = ToShort(input[i] * 32767.0f);
}

} // namespace Veltrix::Core::SoundProcessing
