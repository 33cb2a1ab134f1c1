#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AssetGen {

// One frame sound of the character: its file name in Assets/Sounds (spelled as the game
// spells it) and how it is made.
struct SoundAsset
{
    std::string File;
    std::function<std::vector<int16_t>()> Make;   // 48000 Hz mono samples
};

// Every sound the game plays, each synthesised to suit its animation and about as long
// as the part of the animation after the frame it starts on (10 frames per second).
class SoundLibrary
{
public:
    static constexpr int SampleRate = 48000;
    static const std::vector<SoundAsset>& All();
};

} // namespace AssetGen
