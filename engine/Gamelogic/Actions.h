/*
 * Negative ids for actions the framework fires itself, kept apart from the game's positive ids so
 * a state's OnAction can tell them apart by value alone; -9 and -15 to -99 are not assigned.
 */
#pragma once

#include <cstdint>

namespace Veltrix::Core::Gamelogic {

// Action ids the framework itself fires; the game's own actions are positive.
struct Actions {
    static constexpr int32_t START = -1;
    static constexpr int32_t RESUME = -2;
    static constexpr int32_t IDLE = -3;
    // StateManager passes NONE as the action when a state is switched without any action being
    // fired.
    static constexpr int32_t NONE = -4;
    static constexpr int32_t DEBUG = -5;
    static constexpr int32_t START_CLIP = -6;
    static constexpr int32_t STOP = -7;
    static constexpr int32_t PAUSE = -8;
    static constexpr int32_t OPEN_INFO = -10;
    static constexpr int32_t OPEN_GRID = -11;
    static constexpr int32_t OPEN_PURCHASE_SCREEN = -12;
    static constexpr int32_t OPEN_VIDEO_SHARING_BUTTON = -13;
    static constexpr int32_t TOGGLE_RECORDING = -14;
    static constexpr int32_t HANDLE_EVENT = -100;
};

} // namespace Veltrix::Core::Gamelogic
