#pragma once

#include <nlohmann/json.hpp>

namespace Veltrix::Core {

// Implemented by a game object that reads the grid itself. Called on the thread that
// loaded or downloaded the grid (a pool thread).
class IGridDataConsumer {
public:
    virtual ~IGridDataConsumer() = default;

    // A grid is known: the cached one at start-up, then every fresh download.
    virtual void OnGridDataAvailable(const nlohmann::json& grid) = 0;
    // A fresh grid was downloaded (after OnGridDataAvailable with it).
    virtual void OnNewGridDownloaded(const nlohmann::json& grid) = 0;
};

} // namespace Veltrix::Core
