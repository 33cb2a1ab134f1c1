#pragma once

#include "engine/IEngine.h"

#include <memory>

namespace Veltrix::Core {

// Holder of the process-wide engine. Any thread.
class Engine {
public:
    // The engine once set up; null before.
    static std::shared_ptr<IEngine> Instance();
    // Set by the engine's set-up (and by tests, which clear it again).
    static void SetInstance(std::shared_ptr<IEngine> engine);
    // The engine, never null; InvalidOperationException before set-up.
    static std::shared_ptr<IEngine> Required();
};

} // namespace Veltrix::Core
