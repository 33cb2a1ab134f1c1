/*
 * Keeps the shared generator and its lock as function-local statics, each created once on first
 * use.
 */
#include "engine/Utils/Util.h"

#include "engine/Animations/AnimationBase.h"

namespace Veltrix::Utils {

bool Util::IsAnimationRunning(const Core::Animations::AnimationBase* animation)
{
    return animation && animation->Started() && !animation->Ended();
}

std::mt19937& Util::Generator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

std::mutex& Util::RandomMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace Veltrix::Utils
