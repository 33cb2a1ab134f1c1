/*
 * A head poke with a random slap at START_FRAME and the head sound at frame 7. KnockoutAnimation
 * shares RandomSlapSound, and Repeat swaps in a fresh slap before jumping back.
 */
#include "game/Animations/PokeHeadAnimation.h"

#include "engine/Utils/Util.h"
#include "game/Animations/Images.h"
#include "game/Animations/Sounds.h"

#include <array>
#include <random>

namespace Veltrix::Mimblet::Animations {

PokeHeadAnimation::PokeHeadAnimation() : BaseAnimation(Images::POKE_HEAD) {}

std::string PokeHeadAnimation::RandomSlapSound()
{
    static constexpr std::array slaps{Sounds::POKE_SLAP_ONLY_1, Sounds::POKE_SLAP_ONLY_2, Sounds::POKE_SLAP_ONLY_3,
                                      Sounds::POKE_SLAP_ONLY_4, Sounds::POKE_SLAP_ONLY_5};
    // The bounds are inclusive, 0..4, one index for each of the five slaps.
    std::uniform_int_distribution<size_t> pick(0, slaps.size() - 1);
    return slaps[Veltrix::Utils::Util::rand(pick)];
}

void PokeHeadAnimation::OnEntry()
{
    BaseAnimation::OnEntry();
    LoadFrames({{Sounds::POKE_HEAD, 7}, {RandomSlapSound(), START_FRAME}}, START_FRAME);
}

bool PokeHeadAnimation::CanRepeat() const
{
    // Frames 0 and 1 and the last frame refuse a repeat. With LastFrame() at 20, only frames 2..19
    // repeat.
    return CurrentFrame() >= 2 && CurrentFrame() < LastFrame();
}

void PokeHeadAnimation::Repeat()
{
    if (!CanRepeat())
        return;
    SetSound(RandomSlapSound(), START_FRAME);
    JumpToFrame(START_FRAME, true);
}

} // namespace Veltrix::Mimblet::Animations
