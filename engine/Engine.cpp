#include "engine/Engine.h"

#include "runtime/Exceptions.h"

#include <atomic>

namespace Veltrix::Core {

namespace {

std::atomic<std::shared_ptr<IEngine>>& Slot()
{
    static std::atomic<std::shared_ptr<IEngine>> instance;
    return instance;
}

} // namespace

std::shared_ptr<IEngine> Engine::Instance() { return Slot().load(); }

void Engine::SetInstance(std::shared_ptr<IEngine> engine) { Slot().store(std::move(engine)); }

std::shared_ptr<IEngine> Engine::Required()
{
    auto engine = Instance();
    if (!engine)
        throw Runtime::InvalidOperationException("The engine is not initialized.");
    return engine;
}

} // namespace Veltrix::Core
