#pragma once

#include "tools/assetgen/Easing.h"
#include "tools/assetgen/Pose.h"

#include <functional>
#include <vector>

namespace AssetGen {

// One animation as key poses with easing between them, plus procedural layers (wobble,
// chewing, floating effects) applied on top of the interpolated pose.
//
//   AnimationScript script(20);
//   script.Key(3, [](Pose& p) { p.MouthOpen = 1; }, Ease::Out)  // from the pose before
//         .Key(10, [](Pose& p) { p.MouthOpen = 0; })
//         .Layer(4, 9, [](int f, Pose& p) { p.HeadTilt += 3 * std::sin(f); });
//
// Frame 0 holds the start pose (the idle pose unless given); each key starts from the
// pose of the key before it and changes what its function sets; frames after the last
// key hold it.
class AnimationScript
{
public:
    using Change = std::function<void(Pose&)>;
    using LayerFunction = std::function<void(int frame, Pose&)>;

    explicit AnimationScript(int frameCount, Pose start = {});

    // A key pose at `frame`, reached from the previous key with `ease`.
    AnimationScript& Key(int frame, const Change& change, Ease ease = Ease::InOut);
    // Back to the start pose at `frame`.
    AnimationScript& Rest(int frame, Ease ease = Ease::InOut);
    // A procedural change on the frames first..last (both included).
    AnimationScript& Layer(int first, int last, LayerFunction layer);

    int FrameCount() const { return frameCount; }
    Pose PoseAt(int frame) const;
    // The pose of the last key at or before `frame` (no easing, no layers).
    const Pose& KeyPoseAt(int frame) const;

private:
    struct KeyPose
    {
        int Frame = 0;
        Pose Value;
        Ease Easing = Ease::InOut;
    };
    struct ScriptLayer
    {
        int First = 0;
        int Last = 0;
        LayerFunction Apply;
    };

    int frameCount = 0;
    Pose start;
    std::vector<KeyPose> keys;
    std::vector<ScriptLayer> layers;
};

} // namespace AssetGen
