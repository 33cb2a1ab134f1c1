#pragma once

#include <mutex>
#include <random>

namespace Veltrix::Core::Animations {
class AnimationBase;
}

namespace Veltrix::Utils {

class Util {
public:
    // Draws from `distribution` with the one pseudo-random generator the app shares,
    // seeded once on first use. Callable from any thread.
    template <typename Distribution>
    static auto rand(Distribution& distribution)
    {
        std::lock_guard lock(RandomMutex());
        return distribution(Generator());
    }

    // False for null; otherwise whether the animation has started and not finished.
    static bool IsAnimationRunning(const Core::Animations::AnimationBase* animation);

private:
    static std::mt19937& Generator();
    static std::mutex& RandomMutex();
};

} // namespace Veltrix::Utils
