/*
 * Turns a reply's audio into mouth frames. The base class's mouth values are scaled, and a set
 * index for each value is chosen with a shared generator under a mutex. Setup then appends one
 * image per value from the chosen talk set, adds three speech frames, and attaches the whole audio
 * buffer to the first element. The first run uses index 0; after that the sets alternate between
 * the corner set (1) and a main set (0 or 2) chosen once per reply.
 */
#include "game/Animations/Talk/MimTalkAnimation.h"

#include "platform/Core/AppConfiguration.h"

#include <algorithm>
#include <mutex>

namespace Veltrix::Mimblet::Animations::Talk {

namespace {

std::mt19937& SharedRandom()
{
    // One generator, seeded once per process. Every draw takes SharedRandomMutex, because
    // concurrent draws on one mt19937 would race.
    static std::mt19937 random{std::random_device{}()};
    return random;
}

std::mutex& SharedRandomMutex()
{
    static std::mutex mutex;
    return mutex;
}

double Draw(std::mt19937& random)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

bool IsMain(int32_t index)
{
    // Indexes 0 and 2 are main sets, and index 1 is the corner set.
    return index % 2 == 0;
}

// Whether the run of the current mouth set ends at value `frame`.
bool SwitchesSet(int32_t current, int32_t run, int32_t frame, std::mt19937& random)
{
    const bool high = frame >= MimTalkAnimation::HighIndex;
    if (IsMain(current)) {
        // A main run lasts at least 6 values and is forced out after 15. At runs 6..15 it switches
        // when the draw exceeds 0.7, or 0.3 for a value of 10 or more, so loud values leave the
        // main set more often.
        if (run <= MimTalkAnimation::MainAnimLengthMin)
            return false;
        if (run > MimTalkAnimation::MainAnimLengthMax)
            return true;
        const double x = Draw(random);
        return high ? x > MimTalkAnimation::DefaultCornerHighIndexChanceWeight
                    : x > MimTalkAnimation::DefaultCornerChanceWeight;
    }
    // A corner run lasts 3 or 4 values. At those runs it switches with a chance of 0.3 for a value
    // of 10 or more and 0.7 otherwise, so loud values hold the corner set longer.
    if (run <= MimTalkAnimation::CornerAnimLengthMin)
        return false;
    if (run > MimTalkAnimation::CornerAnimLengthMax)
        return true;
    const double x = Draw(random);
    return high ? x < MimTalkAnimation::DefaultCornerHighIndexChanceWeight
                : x < MimTalkAnimation::DefaultCornerChanceWeight;
}

} // namespace

MimTalkAnimation::MimTalkAnimation(std::shared_ptr<Parlora::Animations::ISpeechAnimation> speechAnimation,
                                   std::optional<std::vector<int16_t>> speech)
    : DefaultTalkAnimation(std::move(speechAnimation), std::move(speech))
{
}

std::vector<int32_t> MimTalkAnimation::ScaleMouthFrames(std::vector<int32_t> frames)
{
    if (frames.empty())
        return frames;
    for (auto& value : frames)
        value = std::min(15, static_cast<int32_t>(value * 1.2));
    // A single value skips this raise and just becomes 1 on the next line.
    if (frames.size() >= 2 && frames.front() < 2)
        frames.front() = 2;
    // Every non-empty reply ends on a closed mouth.
    frames.back() = 1;
    return frames;
}

std::vector<int32_t> MimTalkAnimation::AnimationFramesForSound(const std::vector<int16_t>& samples)
{
    return ScaleMouthFrames(DefaultTalkAnimation::AnimationFramesForSound(samples));
}

std::vector<int32_t> MimTalkAnimation::CalculateCurrentAnimIndexes(std::vector<int32_t>& frames, std::mt19937& random)
{
    std::vector<int32_t> indexes;
    if (frames.empty())
        return indexes;
    indexes.reserve(frames.size());
    // Either 0 or 2, drawn uniformly once per call.
    const int32_t mainIndex = 2 * std::uniform_int_distribution<int32_t>(0, 1)(random);
    constexpr int32_t cornerIndex = 1;
    int32_t current = 0;
    // The first value always uses index 0, not mainIndex, with a run count of 1.
    indexes.push_back(current);
    int32_t run = 1;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (SwitchesSet(current, run, frames[i], random)) {
            current = IsMain(current) ? cornerIndex : mainIndex;
            // The run is reset to 0 and incremented below, so the new set's first value counts as
            // run 1.
            run = 0;
        }
        indexes.push_back(current);
        // The values are changed in place, after the switch test has seen the original. For
        // example, a 14 followed by a 0 turns the 0 into 1 or 2 with even chance.
        if (frames[i - 1] >= ExtremeAnimSwitch && frames[i] < ExtremeAnimNextNotLowerThan)
            frames[i] = Draw(random) < 0.5 ? 1 : ExtremeAnimNextNotLowerThan;
        ++run;
    }
    return indexes;
}

void MimTalkAnimation::Setup()
{
    // Without an audio buffer, no frames or sound are added.
    if (!audioBuffer)
        return;
    std::vector<int32_t> frames = AnimationFramesForSound(*audioBuffer);
    std::vector<int32_t> indexes;
    {
        // The lock covers only the index computation.
        std::lock_guard lock(SharedRandomMutex());
        indexes = CalculateCurrentAnimIndexes(frames, SharedRandom());
    }
    // indexes has one entry per value of frames, so both share the index i.
    for (size_t i = 0; i < frames.size(); ++i)
        AddImagesFromAnimation(talkAnimations[static_cast<size_t>(indexes[i])], frames[i], frames[i], false, true);
    AddImagesFromAnimationNTimes(speechAnimation->SpeechAnimationImage(), 0, 3);
    // The sound goes on the first element only if at least one frame exists. length is the sample
    // count.
    if (FrameCount() > 0) {
        const auto length = static_cast<int>(audioBuffer->size());
        animationElements.front().LoadSound(*audioBuffer, Core::AppConfiguration::AudioSampleRate(), length, 1);
    }
}

} // namespace Veltrix::Mimblet::Animations::Talk
