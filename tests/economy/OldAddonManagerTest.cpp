/*
 * Tests that OldAddonManager reads add-on coordinate files from the package folder and leaves
 * switched-off add-ons out of its answers. SetUp writes one coordinate file under a temporary
 * package folder and points StorageRoots at it. TearDown switches the cap, shirt and bow off again
 * and clears the folder, because those switches are static and outlive each test.
 */
#include "economy/Addons/OldAddonManager.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Veltrix::Parlora::Addons::OldAddonManager;

namespace {

class OldAddonManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path package = m_dir.path().toStdString();
        // A coordinate file of the cap's blink: two frames and a line of three fields.
        const auto folder = package / "Assets/1024_Mim2/addons/green_cap/blink/green_cap";
        std::filesystem::create_directories(folder);
        // Traced through the test: "1.9" truncates to X 1 and "-3.7" to X -3. The unreadable "x"
        // gives Y 0, and the fifth field on the last line does not stop that line from becoming a
        // frame.
        std::ofstream(folder / "coordsIpad.csv") << "1.9,2,30,40\n5,6,7\n-3.7,x,1,1,9\n";
        Runtime::StorageRoots::SetPackageFolder(package);
    }
    void TearDown() override
    {
        OldAddonManager::SetCapDisabled(true);
        OldAddonManager::SetShirtDisabled(true);
        OldAddonManager::SetBowDisabled(true);
        Runtime::StorageRoots::SetPackageFolder({});
    }

    QTemporaryDir m_dir;
};

TEST_F(OldAddonManagerTest, SwitchedOffAddOns_GiveEmptyAnswers_AndKnockoutNeverHasTheBow)
{
    OldAddonManager manager;
    // Before ParseAddonData has run, any lookup gives an empty result.
    EXPECT_FALSE(manager.GetAddonAnimation("blink"));
    auto parse = manager.ParseAddonData();
    RuntimeTests::ResultOf(parse);

    for (const char* name : {"knockout", "talk", "blink", "fart"})
        EXPECT_EQ(manager.GetAddonAnimation(name), std::vector<std::shared_ptr<Veltrix::Parlora::Addons::AddonAnimation>>{})
            << name;
    EXPECT_FALSE(manager.GetAddonAnimation("idle"));

    OldAddonManager::SetCapDisabled(false);
    OldAddonManager::SetBowDisabled(false);
    const auto blink = manager.GetAddonAnimation("blink");
    ASSERT_EQ(blink->size(), 4u); // cap, sunglasses, bow, surfboard
    const auto& frames = blink->front()->Frames;
    ASSERT_EQ(frames.size(), 2u); // the three-field line adds no frame
    EXPECT_EQ(frames[0].X, 1);
    EXPECT_EQ(frames[0].Width, 30);
    EXPECT_EQ(frames[1].X, -3);
    EXPECT_EQ(frames[1].Y, 0);
    // Knockout holds three animations even with the bow switched on, and none of their folders is
    // the red bow's.
    const auto knockout = manager.GetAddonAnimation("knockout");
    ASSERT_EQ(knockout->size(), 3u);
    for (const auto& animation : *knockout)
        EXPECT_EQ(animation->FolderPath.find("red_bow"), std::string::npos);
}

} // namespace
