/*
 * Keeps the process-wide engine in an atomic shared slot that any thread can read. When the engine
 * is set, the add-on store also gets a function that reads that engine's video size.
 */
#include "engine/Engine.h"

#include "economy/Addons/StoreInventory.h"
#include "runtime/Exceptions.h"

#include <atomic>

namespace Veltrix::Core {

namespace {

std::atomic<std::shared_ptr<IEngine>>& EngineSlot()
{
    // A function-local static, created on first use.
    static std::atomic<std::shared_ptr<IEngine>> instance;
    return instance;
}

} // namespace

std::shared_ptr<IEngine> Engine::Instance() { return EngineSlot().load(); }

void Engine::SetInstance(std::shared_ptr<IEngine> engine)
{
    // The add-on store names its files after the running engine's frame size.
    Parlora::Addons::StoreInventory::AssetsMeasure measure;
    // A null engine hands the store an empty measure.
    if (engine) {
        // Held weakly so the store does not keep the engine alive; once the engine is gone, the
        // measure throws.
        measure = [weak = std::weak_ptr<IEngine>(engine)](bool wantHeight) {
            const auto running = weak.lock();
            if (!running)
                throw Runtime::ArgumentNullException("Engine instance is null", "Argument 'Engine instance is null' cannot be null");
            return wantHeight ? running->VideoHeight() : running->VideoWidth();
        };
    }
    Parlora::Addons::StoreInventory::SetAssetsMeasure(std::move(measure));
    EngineSlot().store(std::move(engine));
}

std::shared_ptr<IEngine> Engine::Required()
{
    auto engine = Instance();
    if (!engine)
        throw Runtime::InvalidOperationException("The engine is not initialized.");
    return engine;
}

} // namespace Veltrix::Core
