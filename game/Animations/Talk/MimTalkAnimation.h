#pragma once

#include "engine/Parlora/Animations/DefaultTalkAnimation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace Veltrix::Mimblet::Animations::Talk {

// The character's reply, with livelier mouths than the default: louder frames, two mouth
// sets (a main one picked per reply and a corner one it switches to now and then), and
// no snap from a wide-open mouth straight to a closed one. Create with
// DefaultTalkAnimation::Create.
class MimTalkAnimation : public Parlora::Animations::DefaultTalkAnimation {
public:
    static constexpr std::array<const char*, 4> talkAnimations{"talk02_DC", "talk02_IC", "talk04_DC", "talk04_IC"};
    static constexpr int32_t MainAnimLengthMin = 5;
    static constexpr int32_t MainAnimLengthMax = 15;
    static constexpr int32_t CornerAnimLengthMin = 2;
    static constexpr int32_t CornerAnimLengthMax = 4;
    static constexpr int32_t ExtremeAnimSwitch = 13;
    static constexpr int32_t ExtremeAnimNextNotLowerThan = 2;
    static constexpr int32_t HighIndex = 10;
    static constexpr double DefaultCornerChanceWeight = 0.7;
    static constexpr double DefaultCornerHighIndexChanceWeight = 0.3;

    explicit MimTalkAnimation(std::shared_ptr<Parlora::Animations::ISpeechAnimation> speechAnimation,
                              std::optional<std::vector<int16_t>> speech = std::nullopt);

    std::vector<int32_t> AnimationFramesForSound(const std::vector<int16_t>& samples) override;
    void Setup() override;

    // The default mouth values scaled by 1.2 (at most 15), a first value of at least 2
    // when there are two or more, and a closed mouth (1) at the end.
    static std::vector<int32_t> ScaleMouthFrames(std::vector<int32_t> frames);
    // The talkAnimations index of each value; may raise a value that would drop from 13
    // or more to below 2. `random` gives every draw. Any thread.
    static std::vector<int32_t> CalculateCurrentAnimIndexes(std::vector<int32_t>& frames, std::mt19937& random);
};

} // namespace Veltrix::Mimblet::Animations::Talk
