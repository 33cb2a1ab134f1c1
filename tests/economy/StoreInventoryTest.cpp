/*
 * Tests the StoreInventory singleton and AddOnUnmarshaller against store JSON shaped like the
 * grid's "storeInventory" object. Setup reads the add-on limit and the download base, and takes
 * its height from the engine. The address getters then build remote URLs and local cache paths
 * from a folder, the id, a size and a file suffix. SizedEngine fixes the video at 640 by 960.
 * TearDown puts every singleton field back, because Instance keeps its state from one test to the
 * next.
 */
#include "economy/Addons/AddOnUnmarshaller.h"
#include "economy/Addons/StoreInventory.h"
#include "engine/Engine.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/Exceptions.h"
#include "tests/engine/StubEngine.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Veltrix::Parlora::Addons::AddOn;
using Veltrix::Parlora::Addons::AddOnCategory;
using Veltrix::Parlora::Addons::AddOnUnmarshaller;
using Veltrix::Parlora::Addons::StoreInventory;

namespace {

// Its height, 960, appears in every expected address that carries the full size, and its width is
// what MeasureAssets(false) returns.
class SizedEngine : public TestSupport::StubEngine {
public:
    int32_t VideoWidth() const override { return 640; }
    int32_t VideoHeight() const override { return 960; }
};

class StoreInventoryTest : public ::testing::Test {
protected:
    void SetUp() override { Veltrix::Core::Engine::SetInstance(std::make_shared<SizedEngine>()); }
    void TearDown() override
    {
        Veltrix::Core::Engine::SetInstance(nullptr);
        auto& inventory = StoreInventory::Instance();
        inventory.SetHeight(0);
        inventory.SetDlBaseUrl(std::nullopt);
        inventory.SetIconSize(148);
        inventory.SetAddOnNumberLimit(StoreInventory::DefaultAddOnNumberLimit);
        Veltrix::Core::AppConfiguration::SetAssetsURLPrefixFallback({});
    }

    Tests::TempSettings settings;
};

TEST_F(StoreInventoryTest, Setup_ClampsTheLimitAndReadsTheBase)
{
    // The cases show the limit clamped (15 gives 9, -3 gives 0). An absent or null limit gives 2
    // even right after a case that set 4. IsReady is true only when dlBaseUrl is given.
    const struct {
        nlohmann::json store;
        int limit;
        bool ready;
    } cases[] = {
        {{{"addOnNumberLimit", 15}, {"dlBaseUrl", "B/"}}, 9, true},
        {{{"addOnNumberLimit", -3}, {"dlBaseUrl", "B/"}}, 0, true},
        {{{"addOnNumberLimit", 4}}, 4, false},
        {nlohmann::json::object(), 2, false},
        {{{"addOnNumberLimit", nullptr}, {"dlBaseUrl", nullptr}}, 2, false},
    };
    auto& inventory = StoreInventory::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store.dump());
        inventory.Setup({{"storeInventory", c.store}});
        EXPECT_EQ(inventory.AddOnNumberLimit(), c.limit);
        EXPECT_EQ(inventory.IsReady(), c.ready);
        // The height comes from the engine's VideoHeight, never from the store JSON.
        EXPECT_EQ(inventory.Height(), 960);
    }
    // MeasureAssets(false) answers the engine's width; once the engine is removed,
    // MeasureAssets(true) throws instead of returning a size.
    EXPECT_EQ(StoreInventory::MeasureAssets(false), 640);
    Veltrix::Core::Engine::SetInstance(nullptr);
    EXPECT_THROW(StoreInventory::MeasureAssets(true), Runtime::ArgumentNullException);
    // A grid before the engine: the height stays, the rest is read
    inventory.Setup({{"storeInventory", {{"addOnNumberLimit", 5}}}});
    EXPECT_EQ(inventory.Height(), 960);
    EXPECT_EQ(inventory.AddOnNumberLimit(), 5);
}

TEST_F(StoreInventoryTest, Addresses)
{
    auto& inventory = StoreInventory::Instance();
    AddOn hat;
    from_json({{"addOnId", "hat"}, {"iconFolder", "icons"}, {"iconUrl", "png"}, {"previewFolder", "prev"},
               {"previewOnUrl", "on.png"}, {"previewOffUrl", "off.png"}, {"thumbnailUrl", "t.png"},
               {"animationFolder", "anims"}, {"animationUrls", "3.zip"}},
              hat);
    const AddOnCategory hats{"hats", "Hats", 1, "cats", "png", false, false};

    // Without a base the animation address takes the stored prefix, else the fallback
    inventory.Setup(nlohmann::json::object());
    Veltrix::Core::AppConfiguration::SetAssetsURLPrefixFallback("F/");
    // The address is prefix, animationFolder and "/", then the id, the height 960, ".a." and the
    // animationUrls value: "F/" + "anims/" + "hat.960.a." + "3.zip".
    EXPECT_EQ(hat.FullAnimationUrl(), "F/anims/hat.960.a.3.zip");
    // Writing the stored "assetsURLPrefix" makes it win over the fallback set just before.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>>("assetsURLPrefix", std::nullopt)
        .SetValue("S/");
    EXPECT_EQ(hat.FullAnimationUrl(), "S/anims/hat.960.a.3.zip");

    // Once a dlBaseUrl is set, it replaces both prefixes in every address. Icons use the icon size
    // (148 after TearDown), while previews and animations use the height 960. Cached file paths
    // swap the base for "CachedAddonImages/".
    inventory.Setup({{"storeInventory", {{"dlBaseUrl", "B/"}}}});
    // For background filenames, the first flag with the second also set drops the size entirely,
    // and with the second clear it uses half the height, 480. Neither flag gives the full 960.
    const struct {
        std::string actual;
        std::string expected;
    } cases[] = {
        {hat.FullAnimationUrl(), "B/anims/hat.960.a.3.zip"},
        {inventory.GetIconUrl(hat), "B/icons/hat.148.png"},
        {inventory.GetIconFilepath(hat), "CachedAddonImages/icons/hat.148.png"},
        {inventory.GetPreviewOnUrl(hat), "B/prev/hat.on.960.a.on.png"},
        {inventory.GetPreviewOffUrl(hat), "B/prev/hat.on.960.a.off.png"},
        {inventory.GetThumbnailnUrl(hat), "B/prev/hat.on.960.a.t.png"},
        {inventory.GetPreviewOnFilepath(hat), "CachedAddonImages/prev/hat.on.960.a.on.png"},
        {inventory.GetCategoryIconUrl(hats), "B/cats/hats.148.png"},
        {inventory.GetCategoryIconFilepath(hats), "CachedAddonImages/cats/hats.148.png"},
        {inventory.GetAdditionalBackgroundFilename("sky", true, true), "sky.jpg"},
        {inventory.GetAdditionalBackgroundFilename("sky", true, false), "sky.480.a.jpg"},
        {inventory.GetAdditionalBackgroundFilename("sky", false, false), "sky.960.a.jpg"},
        {inventory.GetAdditionalBackgroundUrl("sky.jpg"), "B/background/sky.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    // Category icons keep size 148 whatever the icon size
    inventory.SetIconSize(200);
    EXPECT_EQ(inventory.GetIconUrl(hat), "B/icons/hat.200.png");
    EXPECT_EQ(inventory.GetCategoryIconUrl(hats), "B/cats/hats.148.png");
}

TEST_F(StoreInventoryTest, Catalogue)
{
    using Veltrix::WinUtils::Log::Logger;
    const auto level = Logger::Level();
    // WARN lets the unmarshaller's warnings reach the log lines counted below; the previous level
    // is saved first and put back once the lines are read.
    Logger::SetLevel(Logger::LogLevel::WARN);
    const nlohmann::json grid = {
        {"storeInventory",
         {{"categories",
           {{{"categoryId", "hats"}, {"categoryFolder", "cats"}, {"DESCRIPTION", "Hats"}, {"position", 2}, {"isHidden", true}},
            {{"categoryId", "drinks"}, {"description", "old"}},
            {{"categoryId", "drinks"}, {"description", "Drinks"}}}},
          {"addOns",
           {{{"addOnId", "hat"}, {"categories", {"hats", "gone"}}},
            {{"addOnId", "lost"}, {"categories", {"gone"}}},
            {{"addOnId", "tea"}, {"categories", {"drinks"}}}}},
          {"withdrawnAddOnIds", {"lost", "lost", "old"}}}}};

    // Three entries give two categories: the later "drinks" entry replaces the earlier one, and
    // the upper-case "DESCRIPTION" key of "hats" is still read as its description.
    const auto categories = AddOnUnmarshaller::UnmarshallCategories(grid);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories.at("drinks")->Description, "Drinks");
    EXPECT_EQ(categories.at("hats")->ToString(), "AddOnCategory [id=hats, folder=cats, description=Hats, position=2, "
                                                 "iconUrl=, hidden=True, showIndexList=False]");
    // Every add-on is kept even when its categories are unknown. "hat" keeps only "hats", "lost"
    // ends with an empty map, and "tea" is consumable through the "drinks" category.
    const auto addOns = AddOnUnmarshaller::UnmarshallAddOns(grid, categories);
    ASSERT_EQ(addOns.size(), 3u);
    EXPECT_EQ(addOns.at("hat")->CategoryMap()->size(), 1u);
    EXPECT_TRUE(addOns.at("lost")->CategoryMap()->empty());
    EXPECT_TRUE(addOns.at("tea")->IsConsumable());
    // The withdrawn ids form a set, so the repeated "lost" appears once, and "old" is kept though
    // no add-on has that id.
    EXPECT_EQ(AddOnUnmarshaller::UnmarshallWithdrawns(grid), (std::set<std::string>{"lost", "old"}));
    EXPECT_TRUE(AddOnUnmarshaller::UnmarshallWithdrawns(nlohmann::json::object()).empty());
    // This call, with no add-ons in the JSON, writes the single "No addons found" line counted
    // below.
    EXPECT_TRUE(AddOnUnmarshaller::UnmarshallAddOns(nlohmann::json::object(), categories).empty());
    // Both missing categories are logged, then the add-on without one
    const auto lines = settings.LogLines();
    Logger::SetLevel(level);
    const auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
    };
    // "gone" is logged once for each add-on that names it, "hat" and "lost".
    EXPECT_EQ(count("Category 'gone' does not exist"), 2);
    EXPECT_EQ(count("Addon 'lost' does not have a category"), 1);
    EXPECT_EQ(count("No addons found"), 1);
}

} // namespace
