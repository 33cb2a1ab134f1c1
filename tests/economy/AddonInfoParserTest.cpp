/*
 * Tests the add-on record helpers one by one: coordinate line parsing and line splitting, pairing
 * frame coordinates with images, the info and marker file name patterns, saving a record, deleting
 * an add-on, and creating records for animations shipped in a package folder. The fixture sets the
 * store height to 960, which shows up in every generated file name, and resets it to 0 afterwards.
 * Each test runs with its own TempSettings. Some tests build real installs through
 * AddonZipHelper::UnZipFile and then edit the saved JSON to test deletion.
 */
#include "economy/Addons/AddOn.h"
#include "economy/Addons/AddonInfoParser.h"
#include "economy/Addons/AddonZipHelper.h"
#include "economy/Addons/StoreInventory.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/economy/AddonTestArchive.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;
using Veltrix::Parlora::Addons::AddOn;
using Veltrix::Parlora::Addons::AddonAnimationCoords;
using Veltrix::Parlora::Addons::AddonAnimationInfo;
using Veltrix::Parlora::Addons::AddonInfo;
using Veltrix::Parlora::Addons::AddonInfoParser;
using Veltrix::Parlora::Addons::AddonInfoState;
using Veltrix::Parlora::Addons::AddonZipHelper;
using Veltrix::Parlora::Addons::StoreInventory;

namespace {

class AddonInfoParserTest : public ::testing::Test {
protected:
    void SetUp() override { StoreInventory::Instance().SetHeight(960); }
    void TearDown() override { StoreInventory::Instance().SetHeight(0); }

    Tests::TempSettings settings;
};

// The numbered names sort in numeric order for 0 to 9, so cases can pass images out of order and
// still state the sorted result.
QUrl Image(int i)
{
    return QUrl::fromLocalFile(QString("/r/blink/hat/%1.png").arg(i));
}

TEST_F(AddonInfoParserTest, CoordinateLines)
{
    using Coords = std::optional<AddonAnimationCoords>;
    const struct {
        const char* line;
        Coords expected;
    } cases[] = {
        {"10,20,30,40,2", AddonAnimationCoords{10, 20, 2}},
        {"10,20,30,40", AddonAnimationCoords{10, 20, 0}},
        {" -1.5 , +2e1 ,x,y", AddonAnimationCoords{-1.5, 20, 0}},
        {"abc,20,30,40", AddonAnimationCoords{0, 20, 0}},
        {"inf,nan,1,1,-inf", AddonAnimationCoords{0, 0, 0}},
        {"1e999,2,3,4", AddonAnimationCoords{0, 2, 0}},
        {"def", AddonAnimationCoords::PlaceholderForDefault()},
        {"", std::nullopt},
        {"10,20,30", std::nullopt},
        {"1,2,3,4,5,6", std::nullopt},
        {" ", std::nullopt},
        {"def ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddonInfoParser::ParseCoordinateLine(c.line), c.expected) << c.line;
    // \r\n, a lone \r and \n all end a line, and empty lines are kept. Blank-line skipping
    // therefore happens in the callers, not here.
    EXPECT_EQ(AddonInfoParser::SplitLines("a\r\nb\rc\n\nd"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST_F(AddonInfoParserTest, Alignment)
{
    const AddonAnimationCoords p = AddonAnimationCoords::PlaceholderForDefault();
    const AddonAnimationCoords d{7, 8, 9};
    const QUrl defaultUri = QUrl::fromLocalFile("/r/default/hat/d.png");
    const struct {
        const char* what;
        std::vector<AddonAnimationCoords> coords;
        std::vector<QUrl> images;
        std::vector<QUrl> expected;
    } cases[] = {
        {"five lines, three images: the last repeats", {{1}, {2}, {3}, {4}, {5}}, {Image(2), Image(0), Image(1)},
         {Image(0), Image(1), Image(2), Image(2), Image(2)}},
        {"def as second line", {{1}, p, {3}}, {Image(0), Image(1)}, {Image(0), defaultUri, Image(1)}},
        {"more images than lines", {{1}}, {Image(0), Image(1)}, {Image(0)}},
        {"no coordinate file", {}, {Image(0)}, {}},
    };
    // Every case also checks that the passed image list is emptied and that no placeholder is left
    // among the coordinates.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AddonAnimationInfo info;
        info.AddonAnimationFrameCoords = c.coords;
        auto images = c.images;
        info.SyncCoordsAndUris(images, defaultUri, d);
        EXPECT_EQ(info.AddonAnimationFrameUris, c.expected);
        EXPECT_TRUE(images.empty());
        for (const auto& coords : info.AddonAnimationFrameCoords)
            EXPECT_NE(coords, p);
    }
    AddonAnimationInfo noImages;
    noImages.AddonAnimationFrameCoords = {{1}};
    std::vector<QUrl> none;
    // Coordinates with no images at all are an error, not an empty result.
    EXPECT_ANY_THROW(noImages.SyncCoordsAndUris(none, defaultUri, d));
}

TEST_F(AddonInfoParserTest, Names)
{
    EXPECT_EQ(AddonInfoParser::CreateJsonFilenameFromUri("http://h/anims/hat.960.a.3.zip"), "hat.960.a.3.zip.json");
    // A "gifts" folder in the URL adds the "gift_" prefix to the record name.
    EXPECT_EQ(AddonInfoParser::CreateJsonFilenameFromUri("http://h/x/gifts/hat.960.a.3.zip"), "gift_hat.960.a.3.zip.json");
    // The marker name is built from the id, the current height 960 and the version.
    EXPECT_EQ(AddonInfoParser::CreateMarkerFilename("hat", 3), "hat.960.a.3.zip.sd");
    EXPECT_EQ(AddonInfoParser::CreateJsonFilenameFromMarker("hat.960.a.3.zip.sd"), "hat.960.a.3.zip.json");
    const auto parts = AddonInfoParser::MatchJsonFilename("hat.960.a.3.zip.json");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->Id, "hat");
    EXPECT_EQ(parts->Height, 960);
    EXPECT_EQ(parts->Version, 3);
    // The patterns match whole names only.
    for (const char* other : {"xhat.960.a.3.zip.json.bak", "grid_cache.json", "hat.960.a.3.zipxjson"})
        EXPECT_FALSE(AddonInfoParser::MatchJsonFilename(other)) << other;
    // The marker pattern also matches whole names only, so an extra ".json" suffix is rejected.
    EXPECT_TRUE(AddonInfoParser::MatchMarkerFilename("hat.960.a.3.zip.sd"));
    EXPECT_FALSE(AddonInfoParser::MatchMarkerFilename("hat.960.a.3.zip.sd.json"));
}

TEST_F(AddonInfoParserTest, SaveToFile_FailureRemembersNothing)
{
    AddonInfo info;
    info.AddonId = "hat";
    // A name that climbs out with ".." is refused.
    EXPECT_FALSE(AddonInfoParser::SaveToFile(info, "../hat.960.a.1.zip.json"));
    fs::create_directories(Runtime::StorageRoots::LocalFolder() / "hat.960.a.1.zip.json"); // a folder in the way
    EXPECT_FALSE(AddonInfoParser::SaveToFile(info, "hat.960.a.1.zip.json"));
    // Neither failed save may mark the add-on as installed.
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", 1), AddonInfoState::NotInstalled);
    EXPECT_TRUE(AddonInfoParser::SaveToFile(info, "hat.960.a.2.zip.json"));
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", 2), AddonInfoState::Installed);
}

TEST_F(AddonInfoParserTest, DeleteAddon_DeletesOnlyItsOwnFolders)
{
    // Given two installed add-ons sharing the animation folders and a shared sounds folder
    const fs::path archives = Runtime::StorageRoots::AppDataFolder() / "download";
    const fs::path addons = AddonInfoParser::ExtractedAddonsFolder();
    for (const std::string id : {"hat", "cap"}) {
        // Both add-ons share the "blink" and "sounds" folders. Their sounds sit directly in
        // "sounds", not in a per-add-on subfolder.
        Tests::WriteArchive(archives / (id + ".zip"), {{"blink/" + id + "/0.png", "x", std::nullopt},
                                                       {"blink/" + id + "/coordsIpad.csv", "1,2,3,4", std::nullopt},
                                                       {"sounds/" + id + ".wav", "s", std::nullopt}});
        AddonZipHelper::UnZipFile("http://h/a/" + id + ".960.a.1.zip", archives / (id + ".zip"), addons, nullptr);
    }
    std::ofstream(Runtime::StorageRoots::LocalFolder() / "grid_cache.json") << "{}";
    // And the hat's info file altered to point at the extraction folder, the local folder
    // and the other add-on
    const std::string local = Runtime::StorageRoots::LocalFolder().string();
    auto json = nlohmann::json::parse(std::ifstream(Runtime::StorageRoots::LocalFolder() / "hat.960.a.1.zip.json"));
    // The edited URIs point at the root of the extraction folder, an app file in the local folder,
    // the other add-on's frame, and a path that climbs out with "..". Deleting must follow none of
    // them.
    json["DefaultFrameUri"] = QUrl::fromLocalFile(QString::fromStdString(local + "/Addons/x.png")).toString().toStdString();
    json["ResponsesUri"] = QUrl::fromLocalFile(QString::fromStdString(local + "/grid_cache.json")).toString().toStdString();
    json["SoundUri"] = "ms-appdata:///local/Addons/blink/cap/0.png";
    json["AddonAnimations"]["blink"]["AddonAnimationFrameUris"].push_back("ms-appdata:///local/../../x/hat/0.png");
    std::ofstream(Runtime::StorageRoots::LocalFolder() / "hat.960.a.1.zip.json") << json.dump();

    AddOn hat;
    hat.SetId("hat");
    // The add-on is given the "1.zip" animation URL, matching the version 1 record created above
    // that the test expects deleted.
    hat.SetAnimationUrls("1.zip");
    AddonInfoParser::DeleteAddon(hat);
    // An id that would lead out of the local folder deletes nothing
    std::ofstream(Runtime::StorageRoots::AppDataFolder() / "x.960.a.1.zip.json") << "{}";
    AddOn escaping;
    escaping.SetId("../x");
    AddonInfoParser::DeleteAddon(escaping);
    EXPECT_TRUE(fs::exists(Runtime::StorageRoots::AppDataFolder() / "x.960.a.1.zip.json"));

    // Then only the hat's own folder and info file are gone
    EXPECT_FALSE(fs::exists(addons / "blink" / "hat"));
    EXPECT_FALSE(fs::exists(Runtime::StorageRoots::LocalFolder() / "hat.960.a.1.zip.json"));
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", 1), AddonInfoState::NotInstalled);
    EXPECT_TRUE(fs::exists(addons / "blink" / "cap" / "0.png"));
    EXPECT_TRUE(fs::exists(addons / "sounds" / "cap.wav"));
    EXPECT_TRUE(fs::exists(addons / "sounds" / "hat.wav")); // shared folder: left alone
    EXPECT_TRUE(fs::exists(Runtime::StorageRoots::LocalFolder() / "grid_cache.json"));
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("cap", 1), AddonInfoState::Installed);
}

TEST_F(AddonInfoParserTest, BundledAnimations_GetInfoFilesOnce)
{
    // Given a package folder with a marker for the hat and the hat's blink frames
    const fs::path folder = Runtime::StorageRoots::AppDataFolder() / "package" / "Animations";
    fs::create_directories(folder / "blink" / "hat");
    fs::create_directories(folder / "blink" / "cap");
    // The marker "hat.960.a.2.zip.sd" names the add-on and version to record. The cap has frames
    // but no marker.
    std::ofstream(folder / "hat.960.a.2.zip.sd");
    std::ofstream(folder / "blink" / "hat" / "0.png") << "png";
    std::ofstream(folder / "blink" / "hat" / "coordsIpad.csv") << "1,2,3,4\n";
    std::ofstream(folder / "blink" / "cap" / "0.png") << "png";

    // Records are expected to point at the frames in the package folder itself, as checked through
    // PathOfUri below.
    AddonInfoParser::CreateAddonInfoForBundledAnimations(folder);

    // Then the hat is installed in version 2, pointing into the package; the cap has
    // neither marker nor configured pattern
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("hat", 2), AddonInfoState::Installed);
    EXPECT_EQ(AddonInfoParser::IsAddOnInstalled("cap", 1), AddonInfoState::NotInstalled);
    const auto info = AddonInfoParser::ReadFromFile("hat.960.a.2.zip.json");
    ASSERT_EQ(info.AddonAnimations.at("blink").AddonAnimationFrameUris.size(), 1u);
    // PathOfUri maps the stored frame URI back to the file path inside the package folder.
    EXPECT_EQ(AddonInfo::PathOfUri(info.AddonAnimations.at("blink").AddonAnimationFrameUris[0]),
              folder / "blink" / "hat" / "0.png");
}

} // namespace
