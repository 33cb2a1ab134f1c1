#pragma once

#include "tools/assetgen/AnimationScript.h"

#include <string>
#include <vector>

namespace AssetGen {

// A sound named in the index beside its animation (file in Assets/Sounds, frame of the
// animation where it belongs).
struct IndexSound
{
    std::string File;
    int Frame = 0;
};

struct AnimationEntry
{
    std::string Name;
    AnimationScript Script;
    std::vector<IndexSound> Sounds;   // at most two: the index line has room for two pairs

    int FrameCount() const { return Script.FrameCount(); }
};

// Every animation of the character video in stream order: what "index.txt" lists and
// "animation.vp8" holds. Immutable once built; safe to share between threads.
class FrameList
{
public:
    explicit FrameList(std::vector<AnimationEntry> entries);

    // The character's full list, built on first use.
    static const FrameList& Character();

    const std::vector<AnimationEntry>& Entries() const { return entries; }
    // The entry of that name; std::out_of_range when there is none.
    const AnimationEntry& Find(const std::string& name) const;
    // First frame of the animation in the whole stream.
    int StartFrame(const std::string& name) const;
    int TotalFrames() const;
    Pose PoseAt(const std::string& name, int frame) const;

    // "name:frameCount[:sound:frame[:sound:frame]]", one line per entry, in stream order.
    std::string IndexText() const;

private:
    std::vector<AnimationEntry> entries;
};

} // namespace AssetGen
