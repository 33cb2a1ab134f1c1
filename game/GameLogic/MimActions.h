#pragma once

#include <cstdint>

namespace Veltrix::Mimblet::GameLogic {

// The game's action ids; the framework's own (negative) ids are in Core::Gamelogic::Actions.
struct MimActions {
    static constexpr int32_t POKE_HEAD = 1;
    static constexpr int32_t POKE_BELLY = 2;
    static constexpr int32_t POKE_TAIL = 3;
    static constexpr int32_t POKE_FOOT_LEFT = 4;
    static constexpr int32_t POKE_FOOT_RIGHT = 5;
    static constexpr int32_t DUMPSTER = 6;
    static constexpr int32_t PET = 7;
    static constexpr int32_t FART = 8;
    static constexpr int32_t SCRATCH = 13;
    static constexpr int32_t PLAY_VIDEO = 14;
    static constexpr int32_t OPEN_VIDEO_GALLERY = 17;
    static constexpr int32_t RECORD_VIDEO = 18;
    static constexpr int32_t OPEN_STORE = 19;
    static constexpr int32_t FOOD = 100;
    static constexpr int32_t CHILI = 101;
    static constexpr int32_t FRENCH_SANDWICH = 102;
    static constexpr int32_t BUBBLES = 103;
    static constexpr int32_t CAKE = 104;
    static constexpr int32_t ICECREAM = 105;
    static constexpr int32_t WATERMELON = 106;

    // With violence off, the pokes (1..5) become petting; other ids pass unchanged.
    static constexpr int32_t ReplaceViolentAction(int32_t action)
    {
        return action >= POKE_HEAD && action <= POKE_FOOT_RIGHT ? PET : action;
    }
};

} // namespace Veltrix::Mimblet::GameLogic
