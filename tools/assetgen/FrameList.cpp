/*
 * Lists the character animations in a fixed order, each with its script and up to two sound cues.
 * That order places them in one continuous frame sequence. Character builds the list once. Find,
 * StartFrame and PoseAt look entries up by name, and IndexText writes one line per entry.
 */
#include "tools/assetgen/FrameList.h"

#include "tools/assetgen/CharacterScripts.h"

#include <stdexcept>

namespace AssetGen {

namespace {

// The order matters because StartFrame sums the lengths of all earlier entries. Inserting or
// moving an entry shifts the start of every entry after it.
std::vector<AnimationEntry> CharacterEntries()
{
    using namespace CharacterScripts;
    // Lengths leave room beyond the frames the game's animations touch (jumps, repeats,
    // sound frames); the talk sets come last so the idle frame sits with its mouths.
    return {
        {"pokeHead", PokeHead(), {{"pokeHead_F-07.wav", 7}}},
        {"pokeKnockout", Knockout(), {{"pokeKnockout_F-05.wav", 5}}},
        {"stomach", Stomach(), {{"pokeStomach_F-00.wav", 2}}},
        {"pokeFootLeft", PokeFoot(true), {{"pokeFootLeft_F-00.wav", 3}}},
        {"pokeFootRight", PokeFoot(false), {{"pokeFootRight_F-00.wav", 3}}},
        {"pokeTail", PokeTail(), {{"pokeTail_F-04.wav", 4}}},
        {"strokeHappyLong", StrokeHappy(), {{"strokeHappyLong_F-00.wav", 0}, {"strokeHappyLong_F-00.wav", 12}}},
        {"skretchScreen", Scratch(), {{"skretchScreenIntro_F-03.wav", 3}, {"skretchScreenIntroTwo_F-07.wav", 7}}},
        {"fart", Fart(), {{"Fart1_F-05.wav", 5}}},
        {"chilli", Chilli(), {{"Chili_F-05.wav", 5}}},
        {"frenchSandwich", FrenchSandwich(), {{"FrenchSandwich_F-05.wav", 5}}},
        {"soapBalloons", SoapBubbles(), {{"soapBallons_F-04.wav", 4}}},
        {"cake", Cake(), {{"Cake_F-06.wav", 6}}},
        {"iceCream", IceCream(), {{"iceCream_F-01.wav", 1}}},
        {"watermelon", Watermelon(), {{"watermelon_F-02.wav", 2}}},
        {"blink", Blink(), {}},
        {"yawn", Yawn(), {{"yawn_F-01.wav", 1}}},
        {"hungry", Hungry(), {{"Hungry_F-00.wav", 0}}},
        {"listen", Listen(), {}},
        {"talk02_DC", Talk(false, false), {}},
        {"talk02_IC", Talk(false, true), {}},
        {"talk04_DC", Talk(true, false), {}},
        {"talk04_IC", Talk(true, true), {}},
    };
}

} // namespace

FrameList::FrameList(std::vector<AnimationEntry> entries) : entries(std::move(entries))
{
    // Rejects more than two sounds and any sound frame outside 0..FrameCount()-1. For example, a
    // sound at frame 20 of a 20-frame entry throws.
    for (const auto& entry : this->entries) {
        if (entry.Sounds.size() > 2)
            throw std::invalid_argument("an index line holds at most two sounds: " + entry.Name);
        for (const auto& sound : entry.Sounds) {
            if (sound.Frame < 0 || sound.Frame >= entry.FrameCount())
                throw std::invalid_argument("sound frame outside " + entry.Name);
        }
    }
}

const FrameList& FrameList::Character()
{
    // A function-local static, built on the first call and shared after that, so the scripts are
    // generated once.
    static const FrameList list(CharacterEntries());
    return list;
}

// A linear search. With duplicate names the first entry wins, which matches StartFrame.
const AnimationEntry& FrameList::Find(const std::string& name) const
{
    for (const auto& entry : entries) {
        if (entry.Name == name)
            return entry;
    }
    throw std::out_of_range("no animation named " + name);
}

int FrameList::StartFrame(const std::string& name) const
{
    // Counts the frames of the entries before the match. If the first two take 20 and 90 frames,
    // the third starts at 110.
    int start = 0;
    for (const auto& entry : entries) {
        if (entry.Name == name)
            return start;
        start += entry.FrameCount();
    }
    throw std::out_of_range("no animation named " + name);
}

int FrameList::TotalFrames() const
{
    int total = 0;
    for (const auto& entry : entries)
        total += entry.FrameCount();
    return total;
}

// Throws out_of_range for an unknown name or for a frame outside the script.
Pose FrameList::PoseAt(const std::string& name, int frame) const
{
    return Find(name).Script.PoseAt(frame);
}

std::string FrameList::IndexText() const
{
    std::string text;
    for (const auto& entry : entries) {
        // Each line is the name and frame count, then file:frame for each sound, such as
        // "name:20:file.wav:7", or just "name:20" when there are no sounds.
        text += entry.Name + ":" + std::to_string(entry.FrameCount());
        for (const auto& sound : entry.Sounds)
            text += ":" + sound.File + ":" + std::to_string(sound.Frame);
        text += "\n";
    }
    return text;
}

} // namespace AssetGen
