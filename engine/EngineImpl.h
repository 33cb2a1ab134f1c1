#pragma once

namespace Veltrix::Core {

// The character engine.
class EngineImpl {
public:
    // Frames the engine shows per second.
    static constexpr int FPS = 10;
};

} // namespace Veltrix::Core
