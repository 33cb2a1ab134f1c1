// The generated index against what the game's animations rely on: every entry they name,
// with at least the frames they jump to, bind sounds to or hold.

#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace AssetTests {
namespace {

struct Need
{
    const char* Name;
    int MinimumFrames;
};

// Frames each entry needs: the highest frame a game animation touches, plus one.
constexpr Need kNeeds[] = {
    {"pokeHead", 8},        {"pokeKnockout", 79},  {"stomach", 4},       {"pokeFootLeft", 21},
    {"pokeFootRight", 21},  {"pokeTail", 20},      {"strokeHappyLong", 67}, {"skretchScreen", 15},
    {"fart", 10},           {"chilli", 112},       {"frenchSandwich", 62},  {"soapBalloons", 103},
    {"cake", 95},           {"iceCream", 102},     {"watermelon", 97},   {"blink", 1},
    {"yawn", 2},            {"hungry", 1},         {"listen", 1},        {"talk02_DC", 16},
    {"talk02_IC", 16},      {"talk04_DC", 16},     {"talk04_IC", 16},
};

std::string IndexText()
{
    const auto bytes = ReadBytes(AssetsFolder() / "index.txt");
    return {bytes.begin(), bytes.end()};
}

const IndexEntry* Find(const std::vector<IndexEntry>& entries, const std::string& name)
{
    for (const auto& entry : entries) {
        if (entry.Name == name)
            return &entry;
    }
    return nullptr;
}

TEST(GeneratedIndex, ParsesLineByLineWithOnlyWholeSoundPairs)
{
    // Given the generated index read as the engine reads it
    std::vector<IndexEntry> entries;
    ASSERT_NO_THROW(entries = ParseIndex(IndexText()));

    // Then no line carries fields the engine would ignore, names are unique, counts positive
    std::set<std::string> names;
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.FieldCount == 2 || entry.FieldCount == 4 || entry.FieldCount == 6) << entry.Name;
        EXPECT_GT(entry.FrameCount, 0) << entry.Name;
        EXPECT_TRUE(names.insert(entry.Name).second) << "duplicate " << entry.Name;
    }
}

TEST(GeneratedIndex, HoldsEveryEntryTheGameNamesWithItsMinimumFrames)
{
    const auto entries = ParseIndex(IndexText());
    for (const auto& need : kNeeds) {
        const IndexEntry* entry = Find(entries, need.Name);
        ASSERT_NE(entry, nullptr) << need.Name << " is missing";
        EXPECT_GE(entry->FrameCount, need.MinimumFrames) << need.Name;
    }
    for (const char* talk : {"talk02_DC", "talk02_IC", "talk04_DC", "talk04_IC"})
        EXPECT_EQ(Find(entries, talk)->FrameCount, 16) << talk;
}

TEST(GeneratedIndex, SoundPairsNameExistingFilesInsideTheirAnimation)
{
    for (const auto& entry : ParseIndex(IndexText())) {
        for (const auto& [frame, file] : entry.Sounds) {
            EXPECT_LT(frame, entry.FrameCount) << entry.Name << " " << file;
            EXPECT_TRUE(std::filesystem::is_regular_file(AssetsFolder() / "Sounds" / file)) << file;
        }
    }
}

TEST(IndexParser, FollowsTheEngineRules)
{
    // A table of lines and what the engine keeps of them.
    const auto entries = ParseIndex("a:12\n"
                                    "b:30:s.wav:3\n"
                                    "c:5:s.wav:1:t.wav\n"
                                    "d:7:s.wav:1:t.wav:2\n"
                                    "e:9:s.wav:1:t.wav:2:x\n");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].StartFrame, 12);
    EXPECT_EQ(entries[1].Sounds, (std::map<int, std::string>{{3, "s.wav"}}));
    EXPECT_EQ(entries[2].Sounds.size(), 1u);   // 5 fields: the unpaired one is ignored
    EXPECT_EQ(entries[3].Sounds.size(), 2u);   // exactly 6 fields: both pairs
    EXPECT_EQ(entries[4].Sounds.size(), 1u);   // 7 fields: only the first pair
    EXPECT_EQ(entries[4].StartFrame, 12 + 30 + 5 + 7);
    EXPECT_THROW(ParseIndex("a:12\nnocolon\n"), std::runtime_error);
    EXPECT_THROW(ParseIndex("a:x\n"), std::runtime_error);
}

} // namespace
} // namespace AssetTests
