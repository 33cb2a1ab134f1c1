#pragma once

#include "game/Animations/BaseAnimation.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Veltrix::Mimblet::Animations {

// Base of the six foods: eating costs one food; with none left the purchase control is
// shown instead. The number of foods eaten since the last new session is stored.
class FoodAnimation : public BaseAnimation {
public:
    static constexpr int32_t HUNGRY_ANIMATION_COOLDOWN = 45;   // seconds
    static constexpr int32_t HUNGRY_ANIMATION_EAT_THRESHOLD = 5;
    static constexpr const char* FoodEatenCounterKey = "FoodEatenCounter";

    FoodAnimation(std::string entry, std::string sound, int32_t soundFrame, int32_t preemptableAfter);

    // Plays (when CanPlay allows) only with food left; otherwise the purchase control.
    bool PlayAnimation() override;
    void OnEntry() override;
    void OnExit() override;
    // Only once the character has nearly finished eating.
    bool CanPreempt(const BaseAnimation& next) const override;

    // Foods eaten since the last new session (stored). Writing also restarts the hungry
    // time-out on the replaceable clock. UI thread.
    static int32_t FoodEaten();
    static void SetFoodEaten(int32_t value);
    // At least five foods eaten and more than 45 s since the last one.
    static bool CanShowHungryAnimation();
    // The time-out back to process start (tests).
    static void ResetLastFoodEatenTicks();

private:
    std::string sound;
    int32_t soundFrame;
    // CanPreempt holds after this frame.
    int32_t preemptableAfter;
};

} // namespace Veltrix::Mimblet::Animations
