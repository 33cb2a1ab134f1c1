// The generator's own guarantees: the same bytes from the same source, the talk mouths
// opening step by step from the idle pose, and frames that differ where poses differ.

#include "tools/assetgen/AdImageAssets.h"
#include "tools/assetgen/FrameList.h"
#include "tools/assetgen/GateImageAssets.h"
#include "tools/assetgen/MainPageImageAssets.h"
#include "tools/assetgen/PageImageAssets.h"
#include "tools/assetgen/PostcardAssets.h"
#include "tools/assetgen/RecordingImageAssets.h"
#include "tools/assetgen/ScreenImageAssets.h"
#include "tools/assetgen/SharingImageAssets.h"
#include "tools/assetgen/UiImageAssets.h"
#include "tools/assetgen/Generator.h"
#include "tools/assetgen/SoundLibrary.h"

#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

namespace AssetTests {
namespace {

using AssetGen::AnimationScript;
using AssetGen::FrameList;
using AssetGen::Pose;

FrameList SmallList()
{
    AnimationScript wave(12);
    wave.Key(6, [](Pose& p) {
        p.PawLeftY = -120;
        p.MouthOpen = 0.6;
    }).Rest(11);
    AnimationScript blink(3);
    blink.Key(1, [](Pose& p) { p.EyeOpen = 0; });
    return FrameList({{"wave", wave, {}}, {"blink", blink, {}}});
}

// Each picture comes from one drawing: two generator files writing the same path would
// leave whichever ran last, and the other drawing would silently be lost.
TEST(Generator, EveryPictureHasOneDrawer)
{
    std::map<std::string, std::vector<std::string>> drawers;
    const auto add = [&](const std::string& drawer, const std::string& folder, const auto& pictures) {
        for (const auto& picture : pictures)
            drawers[folder + picture.File].push_back(drawer);
    };
    add("UiImageAssets", "Assets/UI/", AssetGen::UiImageAssets::All());
    add("GateImageAssets", "Assets/UI/", AssetGen::GateImageAssets::All());
    add("ScreenImageAssets", "Assets/UI/", AssetGen::ScreenImageAssets::All());
    add("PageImageAssets", "Parlora/Images/", AssetGen::PageImageAssets::All());
    add("SharingImageAssets", "Parlora/Images/", AssetGen::SharingImageAssets::All());
    add("PostcardAssets", "Parlora/Images/", AssetGen::PostcardAssets::Pictures());
    add("RecordingImageAssets", "Assets/", AssetGen::RecordingImageAssets::All());
    add("AdImageAssets", "Assets/Ads/", AssetGen::AdImageAssets::All());
    add("AdImageAssets", "Parlora/Images/", AssetGen::AdImageAssets::FrameworkPictures());
    add("MainPageImageAssets", "Assets/", AssetGen::MainPageImageAssets::All());
    for (const char* fixed : {"splash_screen.png", "splash_screen_wide.png", "padding.jpg", "Listen200x200.png"})
        drawers[std::string("Assets/") + fixed].push_back("Generator");
    for (const auto& [path, by] : drawers)
        EXPECT_EQ(by.size(), 1u) << path << " is drawn by " << ::testing::PrintToString(by);
}

TEST(Generator, WritesTheSameBytesOnEveryRun)
{
    // Given two runs over the same frames into two folders
    QTemporaryDir first;
    QTemporaryDir second;
    const FrameList frames = SmallList();
    for (const QTemporaryDir* dir : {&first, &second}) {
        AssetGen::Generator generator(dir->path().toStdString(), frames);
        generator.WriteIndex();
        generator.WriteVideo();
    }
    // Then index and video are byte for byte equal, with key frames at 0 and 8 of "wave"
    const std::filesystem::path a = first.path().toStdString();
    const std::filesystem::path b = second.path().toStdString();
    EXPECT_EQ(ReadBytes(a / "index.txt"), ReadBytes(b / "index.txt"));
    EXPECT_EQ(ReadBytes(a / "animation.vp8"), ReadBytes(b / "animation.vp8"));
    const IvfFile video = ReadIvf(a / "animation.vp8");
    ASSERT_EQ(video.Frames.size(), 15u);
    for (size_t i = 0; i < video.Frames.size(); ++i)
        EXPECT_EQ(IsVp8KeyFrame(video.Frames[i]), i == 0 || i == 8 || i == 12) << i;
}

TEST(Generator, SoundsAreTheSameOnEveryRun)
{
    for (const auto& sound : AssetGen::SoundLibrary::All())
        EXPECT_EQ(sound.Make(), sound.Make()) << sound.File;
    EXPECT_EQ(AssetGen::PostcardAssets::FlashSound(), AssetGen::PostcardAssets::FlashSound());
}

TEST(CharacterFrames, TalkMouthsOpenStepByStepFromTheIdlePose)
{
    const FrameList& list = FrameList::Character();
    // The idle still is frame 0 of the main mouth set: the default pose, mouth closed.
    const Pose idle = list.PoseAt("talk02_DC", 0);
    EXPECT_EQ(idle.MouthOpen, 0.0);
    EXPECT_EQ(idle.HeadTilt, Pose{}.HeadTilt);
    EXPECT_EQ(idle.Eyes, Pose{}.Eyes);
    for (const char* set : {"talk02_DC", "talk02_IC", "talk04_DC", "talk04_IC"}) {
        for (int i = 1; i < 16; ++i)
            EXPECT_GT(list.PoseAt(set, i).MouthOpen, list.PoseAt(set, i - 1).MouthOpen) << set << " " << i;
    }
    // Louder mouths are visibly different pictures, not only different numbers.
    EXPECT_NE(AssetGen::Generator::RenderFrame("talk02_DC", 4), AssetGen::Generator::RenderFrame("talk02_DC", 5));
}

} // namespace
} // namespace AssetTests
