/*
 * Checks the add-on model on its own: version and return-price arithmetic, parsing of catalogue
 * entries, the info-file record that holds animation frames, the installed state read from
 * remembered info-file names, download URLs, gifts, and AddonOverlay. The fixture sets the store
 * height to 960, which every info-file name and URL here carries, and clears the download base so
 * the URL test can bring in each source in turn. Info files are written into
 * StorageRoots::LocalFolder, and remembered names go to a settings property, both under the
 * TempSettings member.
 */
#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddOnGift.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/AddonOverlay.h"
#include "economy/Addons/StoreInventory.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/JSONStorageProperty.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/xaml/BitmapItem.h"
#include "runtime/xaml/Element.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <set>
#include <thread>

using Veltrix::Parlora::Addons::AddOn;
using Veltrix::Parlora::Addons::AddOnCategory;
using Veltrix::Parlora::Addons::AddOnGift;
using Veltrix::Parlora::Addons::AddonInfo;
using Veltrix::Parlora::Addons::AddonInfoParser;
using Veltrix::Parlora::Addons::AddonInfoState;
using Veltrix::Parlora::Addons::StoreInventory;

namespace {

class AddOnModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StoreInventory::Instance().SetHeight(960);
        // No download base, so FullAnimationUrl falls back to the stored prefix or the fallback
        // until a test sets one.
        StoreInventory::Instance().SetDlBaseUrl(std::nullopt);
    }
    void TearDown() override
    {
        StoreInventory::Instance().SetHeight(0);
        StoreInventory::Instance().SetDlBaseUrl(std::nullopt);
        // The fallback set by the URL test is cleared so it does not reach later tests.
        Veltrix::Core::AppConfiguration::SetAssetsURLPrefixFallback({});
    }

    // Writes the set of info-file names that AddonInfoState and IsAddOnInstalled check; the files
    // themselves need not exist.
    static void RememberInfoFiles(std::set<std::string> names)
    {
        Veltrix::Utils::JSONStorageProperty<std::set<std::string>>("InstalledAddonInfoJSONFilenames", {})
            .SetValue(std::move(names));
    }

    // Writes an info file straight into the local folder, creating the folder first.
    static void WriteInfoFile(const std::string& name, const nlohmann::json& content)
    {
        std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
        std::ofstream(Runtime::StorageRoots::LocalFolder() / name) << content.dump();
    }

    // Parses a catalogue entry through the AddOn from_json overload.
    static std::shared_ptr<AddOn> Read(const nlohmann::json& json)
    {
        auto addOn = std::make_shared<AddOn>();
        from_json(json, *addOn);
        return addOn;
    }

    Tests::TempSettings settings;
};

TEST_F(AddOnModelTest, ParseAddOnVersion_TakesTheIntegerBeforeTheFirstPoint)
{
    // Spaces round the number are accepted; no digits, trailing letters, an empty text or a value
    // beyond int all give the fallback version 1.
    const std::pair<std::string, int> cases[] = {
        {"3.zip", 3}, {"12.zip", 12}, {" 4 .zip", 4}, {"x.zip", 1}, {".zip", 1}, {"", 1}, {"3a.zip", 1}, {"99999999999.zip", 1},
    };
    for (const auto& [text, version] : cases)
        EXPECT_EQ(AddOn::ParseAddOnVersion(text), version) << text;
}

TEST_F(AddOnModelTest, CalculateReturnPrice_RoundsTheSinglePrecisionProductHalvesToEven)
{
    // price, return discount, return price: 15 x 50 % lies just below 7.5 and goes down.
    const std::tuple<int, int, int> cases[] = {
        {150, 50, 75}, {15, 50, 7}, {5, 50, 2}, {150, 0, 0}, {3, 50, 1}, {100, 100, 100}, {0, 50, 0},
    };
    for (const auto& [price, discount, expected] : cases) {
        AddOn addOn;
        addOn.SetPrice(price);
        addOn.SetReturnDiscount(discount);
        EXPECT_EQ(addOn.CalculateReturnPrice(), expected) << price << " x " << discount;
    }
}

TEST_F(AddOnModelTest, FromJson_MatchesKeysRegardlessOfCaseAndKeepsListsPresent)
{
    // Given a catalogue entry with keys in mixed case, no lists and a plain "id"
    const auto addOn = Read({{"addOnId", "hat"}, {"id", "other"}, {"PRICE", 150}, {"returnDiscount", 50},
                             {"animationUrls", "3.zip"}, {"Z", 4}, {"onClickUrl", "https://example.test/"},
                             {"unknown", true}});

    // Then "addOnId" names it, the other keys fill their properties and the lists are empty
    EXPECT_EQ(addOn->Id(), "hat");
    // PRICE matches price despite its case; the plain id key does not override addOnId, and the
    // unknown key is ignored.
    EXPECT_EQ(addOn->Price(), 150);
    EXPECT_EQ(addOn->ReturnDiscount(), 50);
    EXPECT_EQ(addOn->Z(), 4);
    // The version is read from the animation file name 3.zip.
    EXPECT_EQ(addOn->AddOnVersion(), 3);
    EXPECT_EQ(addOn->OnClickUrl(), "https://example.test/");
    // Absent lists are empty but never null, so callers can dereference them.
    ASSERT_NE(addOn->Categories(), nullptr);
    ASSERT_NE(addOn->ConflictClasses(), nullptr);
    EXPECT_TRUE(addOn->Categories()->empty());
    EXPECT_TRUE(addOn->ConflictClasses()->empty());

    const auto listed = Read({{"addOnId", "cola"}, {"categories", {"drinks", "food"}}, {"conflictClasses", {"hand"}}});
    EXPECT_EQ(*listed->Categories(), (std::vector<std::string>{"drinks", "food"}));
    EXPECT_EQ(*listed->ConflictClasses(), (std::vector<std::string>{"hand"}));
}

TEST_F(AddOnModelTest, IsConsumable_WhenInTheDrinksCategory)
{
    AddOn addOn;
    // With no categories at all it is not a drink.
    EXPECT_FALSE(addOn.IsConsumable());
    (*addOn.CategoryMap())["hats"] = std::make_shared<AddOnCategory>();
    EXPECT_FALSE(addOn.IsConsumable());
    (*addOn.CategoryMap())[AddOnCategory::DRINKS_CATEGORY_ID] = std::make_shared<AddOnCategory>();
    EXPECT_TRUE(addOn.IsConsumable());
}

TEST_F(AddOnModelTest, LoadFrameData_LoadsTheInfoFileOnceAndACloneLoadsItsOwn)
{
    // Given an installed add-on's info file
    const auto hat = Read({{"addOnId", "hat"}, {"animationUrls", "2.zip"}, {"categories", {"hats"}}, {"price", 10}});
    const std::string name = AddonInfoParser::CreateJsonFilename("hat", 2);
    // The name is the id, the store height, a, the animation file name, then .json.
    EXPECT_EQ(name, "hat.960.a.2.zip.json");
    // The record gives a default frame with coordinates and one blink animation of a single frame;
    // X of 1.5 checks that coordinates keep their fraction.
    WriteInfoFile(name, {{"AddonId", "hat"},
                         {"DefaultFrameUri", "file:///root/default/hat/0.png"},
                         {"DefaultFrameCoords", {{"X", 1.5}, {"Y", 2}, {"Z", 3}}},
                         {"AddonAnimations",
                          {{"blink", {{"AddonAnimationFrameCoords", {{{"X", 4}, {"Y", 5}, {"Z", 0}}}},
                                      {"AddonAnimationFrameUris", {"file:///root/blink/hat/0.png"}}}}}},
                         {"RootFolderPath", "/root"}});

    // When the frames are loaded, then the file is read into the record
    hat->LoadFrameData();
    const auto frames = hat->AnimationFrames();
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->AddonId, "hat");
    EXPECT_EQ(frames->DefaultFrameUri, QUrl("file:///root/default/hat/0.png"));
    EXPECT_EQ(frames->DefaultFrameCoords.X, 1.5);
    ASSERT_EQ(frames->AddonAnimations.count("blink"), 1u);
    EXPECT_EQ(frames->AddonAnimations.at("blink").AddonAnimationFrameCoords.at(0).Y, 5);
    EXPECT_EQ(frames->AddonAnimations.at("blink").AddonAnimationFrameUris.at(0), QUrl("file:///root/blink/hat/0.png"));

    // And a later load reads nothing, while a clone shares the lists and loads its own record
    std::filesystem::remove(Runtime::StorageRoots::LocalFolder() / name);
    // With the file removed, a load that read it again would throw, as the clone's load does
    // below; not throwing shows the loaded record is kept.
    EXPECT_NO_THROW(hat->LoadFrameData());
    // The clone copies the price and shares the frame record, category list and category map as
    // pointers, so a push onto one list shows in the other.
    const auto clone = hat->CloneWithNewId("hat2");
    EXPECT_EQ(clone->Id(), "hat2");
    EXPECT_EQ(clone->Price(), 10);
    EXPECT_EQ(clone->AnimationFrames(), frames);
    clone->Categories()->push_back("sale");
    EXPECT_EQ(hat->Categories()->back(), "sale");
    EXPECT_EQ(clone->CategoryMap(), hat->CategoryMap());
    // The clone looks for hat2's file, which was never written, so its load throws and leaves the
    // shared record in place.
    EXPECT_THROW(clone->LoadFrameData(), std::exception);
    EXPECT_EQ(clone->AnimationFrames(), frames);
}

TEST_F(AddOnModelTest, LoadFrameData_RefusesAnIdThatLeavesTheLocalFolder)
{
    // The id would build a file name two levels above the local folder; the load throws and sets
    // no record.
    const auto addOn = Read({{"addOnId", "../../outside"}, {"animationUrls", "1.zip"}});
    EXPECT_THROW(addOn->LoadFrameData(), std::exception);
    EXPECT_EQ(addOn->AnimationFrames(), nullptr);
}

TEST_F(AddOnModelTest, AddonInfoState_FollowsTheRememberedInfoFiles)
{
    const auto hat = Read({{"addOnId", "hat"}, {"animationUrls", "3.zip"}});
    // No remembered names: not installed.
    EXPECT_EQ(hat->AddonInfoState(), AddonInfoState::NotInstalled);
    RememberInfoFiles({"hat.960.a.1.zip.json"});
    // Only an older version remembered: installed but updatable.
    EXPECT_EQ(hat->AddonInfoState(), AddonInfoState::InstalledButUpdatable);
    RememberInfoFiles({"hat.960.a.1.zip.json", "hat.960.a.3.zip.json"});
    // The exact version wins over an older one.
    EXPECT_EQ(hat->AddonInfoState(), AddonInfoState::Installed);
    RememberInfoFiles({"hat.960.a.4.zip.json", "cap.960.a.3.zip.json"});
    // A newer version or another add-on's file does not count.
    EXPECT_EQ(hat->AddonInfoState(), AddonInfoState::NotInstalled);
}

// The version comes from the grid: any 32-bit value answers at once, and only names as the
// app writes them for a version from 1 up to the asked one count as older.
TEST_F(AddOnModelTest, IsAddOnInstalled_AnyVersionFromTheGrid)
{
    // The ends of the int32 range: only the exact name counts, and names beyond int32 or below 1
    // never count as older.
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t version;
        std::set<std::string> remembered;
        AddonInfoState expected;
    };
    // The first version-3 case lists names that each differ from the written form in one way: a
    // suffix, a leading zero, 0 or a sign, a space, another height, an empty or missing version,
    // or another id.
    const Case cases[] = {
        {Max, {"hat.960.a.2147483647.zip.json"}, AddonInfoState::Installed},
        {Max, {"hat.960.a.1.zip.json"}, AddonInfoState::InstalledButUpdatable},
        {Max, {"hat.960.a.2147483648.zip.json", "hat.960.a.99999999999.zip.json"}, AddonInfoState::NotInstalled},
        {Min, {"hat.960.a.-2147483648.zip.json"}, AddonInfoState::Installed},
        {Min, {"hat.960.a.1.zip.json", "hat.960.a.-2147483647.zip.json"}, AddonInfoState::NotInstalled},
        {3, {"hat.960.a.2.zip.json.old", "hat.960.a.02.zip.json", "hat.960.a.0.zip.json", "hat.960.a.-1.zip.json",
             "hat.960.a.+2.zip.json", "hat.960.a.2 .zip.json", "hat.480.a.2.zip.json", "hat.960.a..zip.json",
             "hats.960.a.2.zip.json", "hat.960.a.zip.json"},
         AddonInfoState::NotInstalled},
        {3, {"cap.960.a.1.zip.json", "hat.960.a.4.zip.json", "hat.960.a.2.zip.json"}, AddonInfoState::InstalledButUpdatable},
    };
    for (const Case& c : cases) {
        // The trace shows the version and the first remembered name in set order.
        SCOPED_TRACE(testing::Message() << c.version << " " << *c.remembered.begin());
        RememberInfoFiles(c.remembered);
        EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", c.version), c.expected);
    }
}

// The engine's frame build reads the record while a load may be blocked on the file.
TEST_F(AddOnModelTest, AnimationFrames_ReadersDoNotWaitForALoadInProgress)
{
    // Given a load blocked reading the add-on's info file, a pipe nobody has written yet
    const auto hat = Read({{"addOnId", "hat"}, {"animationUrls", "2.zip"}});
    std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
    const auto path = Runtime::StorageRoots::LocalFolder() / AddonInfoParser::CreateJsonFilename("hat", 2);
    // The info file is made a FIFO: the loader's open blocks until a writer opens it, and its read
    // blocks until data arrives.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread loader([&hat] { hat->LoadFrameData(); });
    // Opening the write end returns once the loader has opened the read end.
    const int writer = open(path.c_str(), O_WRONLY);

    // When the record is read meanwhile, then the reader is answered (none yet) at once
    auto read = std::async(std::launch::async, [&hat] { return hat->AnimationFrames(); });
    // Ten seconds is only a bound; a reader that does not wait for the load answers at once.
    const bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "the reader waited for the file";

    // And once the file's content arrives, the load publishes the record
    const std::string content = R"({"AddonId": "hat"})";
    // Writing the record and closing the write end give the loader its data and end of file, so
    // the load finishes.
    EXPECT_EQ(write(writer, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(writer);
    loader.join();
    // The reader answered before the load published, so it got no record.
    EXPECT_EQ(read.get(), nullptr);
    ASSERT_NE(hat->AnimationFrames(), nullptr);
    EXPECT_EQ(hat->AnimationFrames()->AddonId, "hat");
}

TEST_F(AddOnModelTest, FullAnimationUrl_UsesTheDownloadBaseThenTheStoredPrefixThenTheFallback)
{
    // The URL is the base, the animation folder, a slash and id.height.a.file, so
    // anims/hat.960.a.3.zip here.
    const auto hat = Read({{"addOnId", "hat"}, {"animationFolder", "anims"}, {"animationUrls", "3.zip"}});
    Veltrix::Core::AppConfiguration::SetAssetsURLPrefixFallback("https://fallback.test/");
    EXPECT_EQ(hat->FullAnimationUrl(), "https://fallback.test/anims/hat.960.a.3.zip");

    // A stored assetsURLPrefix takes over from the fallback.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::string>("assetsURLPrefix", "").SetValue("https://stored.test/");
    EXPECT_EQ(hat->FullAnimationUrl(), "https://stored.test/anims/hat.960.a.3.zip");

    // The store's download base takes over from both.
    StoreInventory::Instance().SetDlBaseUrl("https://dl.test/");
    EXPECT_EQ(hat->FullAnimationUrl(), "https://dl.test/anims/hat.960.a.3.zip");
    // A gift takes the same file from gifts instead of the add-on's animation folder.
    EXPECT_EQ(AddOnGift(hat).FullAnimationUrl(), "https://dl.test/gifts/hat.960.a.3.zip");
}

TEST_F(AddOnModelTest, AddOnGift_EqualByGiftId)
{
    const auto hat = Read({{"addOnId", "hat"}});
    // Same id as hat with a different price.
    const auto sameId = Read({{"addOnId", "hat"}, {"price", 5}});
    const AddOnGift gift(hat);
    EXPECT_EQ(gift.GiftId(), "gift_hat");
    EXPECT_EQ(gift, AddOnGift(hat));
    // Gifts of two different AddOn objects with the same id are equal and hash alike.
    EXPECT_EQ(gift, AddOnGift(sameId));
    EXPECT_EQ(std::hash<AddOnGift>()(gift), std::hash<AddOnGift>()(AddOnGift(sameId)));
    EXPECT_FALSE(gift == AddOnGift(Read({{"addOnId", "cap"}})));
}

} // namespace

namespace {

TEST(AddonOverlayTest, ShowsItsBitmapAndReadsTheElementsVisibility)
{
    using Runtime::Xaml::BitmapItem;
    using Runtime::Xaml::Element;
    using Runtime::Xaml::Visibility;
    using Veltrix::Parlora::Addons::AddonOverlay;

    // Without an element there is nothing to show.
    AddonOverlay bare;
    // Without an element Show does nothing and IsVisible reports false.
    bare.Show();
    EXPECT_FALSE(bare.IsVisible());

    const auto bitmap = std::make_shared<QImage>(4, 4, QImage::Format_ARGB32_Premultiplied);
    const auto image = std::make_shared<BitmapItem>();
    AddonOverlay overlay(bitmap, image);
    // Constructing with both hands the bitmap to the element.
    EXPECT_EQ(image->Source(), bitmap);
    EXPECT_TRUE(overlay.IsVisible()); // a new element is visible

    overlay.Hide();
    EXPECT_EQ(Element::GetVisibility(image.get()), Visibility::Collapsed);
    EXPECT_FALSE(overlay.IsVisible());
    overlay.Show();
    EXPECT_EQ(Element::GetVisibility(image.get()), Visibility::Visible);
    EXPECT_TRUE(overlay.IsVisible());
    // IsVisible reads the element's visibility each time, so a change made around the overlay
    // shows at once.
    Element::SetVisibility(image.get(), Visibility::Collapsed); // hidden by someone else
    EXPECT_FALSE(overlay.IsVisible());

    // A new bitmap goes to the element; a new element shows the current bitmap.
    const auto next = std::make_shared<QImage>(2, 2, QImage::Format_ARGB32_Premultiplied);
    // SetBitmap passes the new bitmap to the current element.
    overlay.SetBitmap(next);
    EXPECT_EQ(image->Source(), next);
    const auto other = std::make_shared<BitmapItem>();
    // SetImage gives the new element the current bitmap.
    overlay.SetImage(other);
    EXPECT_EQ(other->Source(), next);
    EXPECT_EQ(overlay.Image(), other);
}

} // namespace
