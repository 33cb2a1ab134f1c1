/*
 * Blends poses field by field; fields outside kPoseFields keep a's values.
 */
#include "tools/assetgen/Pose.h"

namespace AssetGen {

Pose Lerp(const Pose& a, const Pose& b, double t)
{
    Pose result = a;
    for (auto field : kPoseFields)
        result.*field = a.*field + (b.*field - a.*field) * t;
    return result;
}

} // namespace AssetGen
