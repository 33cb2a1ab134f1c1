#pragma once

#include "engine/EngineImpl.h"

namespace Veltrix::Core {

// What the engine's tests reach inside it.
class EngineImplTestAccess {
public:
    // One firing of the frame timer.
    static QCoro::Task<> Tick(EngineImpl& engine) { return engine.TimerTick(); }
    // One firing of the frame timer as the timer itself fires: the tick, if one would
    // run, is started and left to finish on its own.
    static void FireTimer(EngineImpl& engine) { engine.OnTimer(); }
    // Removes the frame timer, so that only the test fires ticks.
    static void StopTimer(EngineImpl& engine) { engine.timer.reset(); }
    static double LastLoopTime(const EngineImpl& engine) { return engine.lastLoopTime; }
    // The picture the engine shows; null before set-up.
    static const QImage* ShownImage(const EngineImpl& engine) { return engine.wImage.get(); }
};

} // namespace Veltrix::Core
