#pragma once

#include "engine/Parlora/Animations/DefaultSpeechAnimation.h"

namespace Veltrix::Mimblet::Animations::Talk {

// The character's speech frames: "talk02_DC" for the mouth, "listen" for listening.
class MimSpeechAnimation : public Parlora::Animations::DefaultSpeechAnimation {
public:
    MimSpeechAnimation();
};

} // namespace Veltrix::Mimblet::Animations::Talk
