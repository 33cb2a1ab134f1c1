/*
 * Shapes the blend factor between two keys. t is clamped to [0, 1], then mapped by a cubic curve,
 * an overshoot or a step.
 */
#include "tools/assetgen/Easing.h"

#include <algorithm>

namespace AssetGen {

double ApplyEase(Ease ease, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::In:
        return t * t * t;
    case Ease::Out: {
        const double u = 1.0 - t;
        return 1.0 - u * u * u;
    }
    case Ease::InOut:
        // InOut joins two cubics at 0.5. For example, t = 0.25 gives 0.0625.
        return t < 0.5 ? 4.0 * t * t * t : 1.0 - 4.0 * (1.0 - t) * (1.0 - t) * (1.0 - t);
    case Ease::Back: {
        constexpr double overshoot = 1.70158;
        const double u = t - 1.0;
        return 1.0 + (overshoot + 1.0) * u * u * u + overshoot * u * u;
    }
    case Ease::Hold:
        return t < 1.0 ? 0.0 : 1.0;
    }
    return t;
}

} // namespace AssetGen
