/*
 * Turns key poses, kept in increasing frame order, into a pose for any frame, then runs the
 * procedural layers on the result. Key and Rest append keys, and Layer appends layers. PoseAt
 * blends the two keys around a frame and then applies every layer whose range holds it.
 */
#include "tools/assetgen/AnimationScript.h"

#include <stdexcept>
#include <string>

namespace AssetGen {

AnimationScript::AnimationScript(int frameCount, Pose start)
    : frameCount(frameCount), start(start)
{
    if (frameCount <= 0)
        throw std::invalid_argument("an animation needs at least one frame");
    // Frame 0 always has a key, so keys is never empty and keys.back() is valid in Key and PoseAt.
    keys.push_back({0, start, Ease::Linear});
}

AnimationScript& AnimationScript::Key(int frame, const Change& change, Ease ease)
{
    // Keys must come strictly after the last one and before frameCount. Each key copies the
    // previous key's pose and lets the change edit that copy.
    if (frame <= keys.back().Frame || frame >= frameCount)
        throw std::invalid_argument("key frame " + std::to_string(frame) + " out of order or range");
    Pose pose = keys.back().Value;
    change(pose);
    keys.push_back({frame, pose, ease});
    return *this;
}

AnimationScript& AnimationScript::Rest(int frame, Ease ease)
{
    const Pose rest = start;
    return Key(frame, [&rest](Pose& p) { p = rest; }, ease);
}

AnimationScript& AnimationScript::Layer(int first, int last, LayerFunction layer)
{
    layers.push_back({first, last, std::move(layer)});
    return *this;
}

const Pose& AnimationScript::KeyPoseAt(int frame) const
{
    // A frame before every key falls back to the first key.
    const KeyPose* found = &keys.front();
    for (const auto& key : keys) {
        if (key.Frame > frame)
            break;
        found = &key;
    }
    return found->Value;
}

Pose AnimationScript::PoseAt(int frame) const
{
    if (frame < 0 || frame >= frameCount)
        throw std::out_of_range("frame " + std::to_string(frame) + " outside the animation");
    // Frames past the last key keep its pose.
    Pose pose = keys.back().Value;
    // The first key at or after frame ends the segment. For example, with keys at 3 and 10, frame
    // 5 gets t = 2/7 before easing.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].Frame < frame)
            continue;
        const KeyPose& from = keys[i - 1];
        const KeyPose& to = keys[i];
        if (frame == to.Frame) {
            pose = to.Value;
            break;
        }
        const double t = double(frame - from.Frame) / double(to.Frame - from.Frame);
        pose = Lerp(from.Value, to.Value, ApplyEase(to.Easing, t));
        break;
    }
    // Layers run in the order they were added, so where ranges overlap a later layer sees the
    // earlier one's changes.
    for (const auto& layer : layers) {
        if (frame >= layer.First && frame <= layer.Last)
            layer.Apply(frame, pose);
    }
    return pose;
}

} // namespace AssetGen
