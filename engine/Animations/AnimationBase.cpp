#include "engine/Animations/AnimationBase.h"

namespace Veltrix::Core::Animations {

void AnimationBase::OnEntry()
{
    started = true;
    ended = false;
    Entry(*this);
}

void AnimationBase::OnFinished()
{
    started = false;
    ended = true;
    Finished(*this);
}

void AnimationBase::OnExit()
{
    started = false;
    Exit(*this);
}

} // namespace Veltrix::Core::Animations
