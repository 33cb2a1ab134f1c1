#pragma once

#include "engine/EngineImpl.h"

namespace Veltrix::Core {

// What the engine's tests reach inside it.
class EngineImplTestAccess {
public:
    // One firing of the frame timer.
    static QCoro::Task<> Tick(EngineImpl& engine) { return engine.TimerTick(); }
    // Removes the frame timer, so that only the test fires ticks.
    static void StopTimer(EngineImpl& engine) { engine.timer.reset(); }
    static double LastLoopTime(const EngineImpl& engine) { return engine.lastLoopTime; }
};

} // namespace Veltrix::Core
