#pragma once

#include "economy/Scenes/Scene.h"

namespace Veltrix::Mimblet::Scenes {

// The scene under every game scene; it shows nothing of its own. UI thread.
class BaseScene : public Parlora::Scenes::Scene {
public:
    void Init() {}
    void InitButtons() {}
};

} // namespace Veltrix::Mimblet::Scenes
