/*
 * Holds the shared behaviour of the food animations and a stored count of foods eaten. Playing
 * requires a positive food balance; otherwise the purchase control opens. Entry loads the frames
 * with the food's sound, consumes one food, increments the stored count and hides the main scene
 * buttons, which exit shows again. The count, together with an in-memory steady-clock time of the
 * last write, decides whether the hungry animation may show.
 */
#include "game/Animations/FoodAnimation.h"

#include "game/Currency/FoodManager.h"
#include "game/IMainPage.h"
#include "game/Main.h"
#include "game/Scenes/SceneManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/clock/Clock.h"

#include <atomic>

namespace Veltrix::Mimblet::Animations {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view TAG = "FoodAnimation";

std::atomic<int64_t>& LastFoodEatenTicks()
{
    // Zero at process start, so until the first write the cooldown is measured from the clock's
    // origin.
    static std::atomic<int64_t> ticks = 0;
    return ticks;
}

// A fresh handle on each call over the same key, defaulting to 0.
WinUtils::Storage::IsolatedStorageProperty<int32_t> FoodEatenCounter()
{
    return {FoodAnimation::FoodEatenCounterKey, 0};
}

void SetMainSceneButtonsVisible(bool visible)
{
    const auto main = Main::Instance();
    if (!main)
        return;
    if (visible)
        main->MainSceneManager().ShowMainSceneButtons();
    else
        main->MainSceneManager().HideMainSceneButtons();
}

} // namespace

FoodAnimation::FoodAnimation(std::string entry, std::string sound, int32_t soundFrame, int32_t preemptableAfter)
    : BaseAnimation(std::move(entry)), sound(std::move(sound)), soundFrame(soundFrame), preemptableAfter(preemptableAfter)
{
}

int32_t FoodAnimation::FoodEaten() { return FoodEatenCounter().Value(); }

void FoodAnimation::SetFoodEaten(int32_t value)
{
    FoodEatenCounter().SetValue(value);
    // Every write, including a reset to 0, restarts the cooldown.
    LastFoodEatenTicks().store(Runtime::Clock::Current()->SteadyMs());
}

bool FoodAnimation::CanShowHungryAnimation()
{
    const int64_t sinceLast = Runtime::Clock::Current()->SteadyMs() - LastFoodEatenTicks().load();
    // Example: 5 eaten, the last at 10,000 ms. At 55,000 ms the gap of 45,000 is not above 45,000,
    // so the result is false; at 55,001 ms it is true.
    return FoodEaten() >= HUNGRY_ANIMATION_EAT_THRESHOLD && sinceLast > HUNGRY_ANIMATION_COOLDOWN * int64_t{1000};
}

void FoodAnimation::ResetLastFoodEatenTicks() { LastFoodEatenTicks().store(0); }

bool FoodAnimation::PlayAnimation()
{
    // A zero or negative balance skips the StartState check entirely.
    if (Currency::FoodManager::Instance().Balance() <= 0) {
        if (const auto main = Main::Instance())
            main->ShowFoodPurchaseControl();
        return false;
    }
    return BaseAnimation::PlayAnimation();
}

void FoodAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({{sound, soundFrame}}, 0);
    try {
        Currency::FoodManager::Instance().RequestConsumeFood(1, true);
        SetFoodEaten(FoodEaten() + 1);
    } catch (const std::exception& e) {
        // The store refused the write (a full disk): the count stays the stored one, and
        // the store's failure tells the user that progress is not saved.
        Logger::WarnT(TAG, "The food eaten cannot be stored: {0}", std::string(e.what()));
    }
    // Runs even when storing failed, so the buttons hide for every food played.
    SetMainSceneButtonsVisible(false);
}

void FoodAnimation::OnExit()
{
    BaseAnimation::OnExit();
    SetMainSceneButtonsVisible(true);
}

bool FoodAnimation::CanPreempt(const BaseAnimation&) const
{
    // Strictly after: cake, with 93, becomes preemptable from frame 94.
    return CurrentFrame() > preemptableAfter;
}

} // namespace Veltrix::Mimblet::Animations
