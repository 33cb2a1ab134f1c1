// Reading an older version's settings file and carrying its identifiers over.

#include "NetworkTestSupport.h"

#include "network/Migration/MigrationHelper.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <fstream>

using Veltrix::Gleamnet::Migration::MigrationHelper;
using Runtime::SettingValue;

namespace {

// A type-name preamble: names separated by '\0' and the list closed by an empty name. File places
// it before the XML.
const std::string Types = std::string("System.String, mscorlib, Version=2.0.5.0") + '\0' + "System.Guid, mscorlib" + '\0' +
                          "System.Boolean, mscorlib" + '\0' + '\0';

// A data-contract dictionary with these (key, xsi type, text) entries.
std::string File(const std::vector<std::tuple<std::string, std::string, std::string>>& entries, const std::string& types = Types)
{
    // Each entry's value is written as i:nil for "nil", with the serialization namespace for
    // "guid", and otherwise with the XML Schema namespace and the given type as i:type.
    std::string xml = types + "\r\n<ArrayOfKeyValueOfstringanyType xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">";
    for (const auto& [key, type, text] : entries) {
        xml += "<KeyValueOfstringanyType><Key>" + key + "</Key>";
        if (type == "nil")
            xml += "<Value i:nil=\"true\"/>";
        else if (type == "guid")
            xml += "<Value xmlns:d3p1=\"http://schemas.microsoft.com/2003/10/Serialization/\" i:type=\"d3p1:guid\">" + text + "</Value>";
        else
            xml += "<Value xmlns:d3p1=\"http://www.w3.org/2001/XMLSchema\" i:type=\"d3p1:" + type + "\">" + text + "</Value>";
        xml += "</KeyValueOfstringanyType>";
    }
    return xml + "</ArrayOfKeyValueOfstringanyType>";
}

std::optional<std::string> Stored(const std::string& key)
{
    // Reads the stored string for `key`, or std::nullopt when nothing is stored, because that is
    // the property's default.
    return Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>>(key, std::nullopt).Value();
}

} // namespace

TEST(MigrationHelperParse, EachReadTypeGivesItsValue)
{
    const auto data = MigrationHelper::ParseApplicationSettingsData(File({
        {"s", "string", "text"},
        {"i", "int", "-7"},
        {"l", "long", "9000000000"},
        {"b", "boolean", "true"},
        {"d", "double", "1.5"},
        {"t", "dateTime", "2013-05-01T10:00:00Z"},
        {"g", "guid", "6F1C2A7E-4B3D-4E8A-9C15-2D7B0E9F4A61"},
        {"n", "nil", ""},
    }));
    EXPECT_EQ(data.at("s"), SettingValue("text"));
    EXPECT_EQ(data.at("i"), SettingValue(std::int32_t{-7}));
    EXPECT_EQ(data.at("l"), SettingValue(std::int64_t{9000000000}));
    EXPECT_EQ(data.at("b"), SettingValue(true));
    EXPECT_EQ(data.at("d"), SettingValue(1.5));
    // 2013-05-01T10:00:00Z is 1367366400 s at midnight plus 36000 s, which gives 1367402400000 ms
    // since the epoch.
    EXPECT_EQ(data.at("t"), SettingValue(SettingValue::DateTime(std::chrono::milliseconds(1367402400000))));
    // The guid is stored as a string with its hex digits lowercased.
    EXPECT_EQ(data.at("g"), SettingValue("6f1c2a7e-4b3d-4e8a-9c15-2d7b0e9f4a61"));
    // A nil value still produces an entry, holding no value.
    EXPECT_EQ(data.at("n"), std::nullopt);
}

TEST(MigrationHelperParse, AnythingOutsideTheListRefusesTheWholeFile)
{
    // Each file has exactly one fault, and that fault alone must make parsing fail; 99999999999 is
    // wider than an int's maximum of 2147483647.
    const std::vector<std::string> refused{
        File({{"x", "string", "a"}}, std::string("System.Net.WebClient, System") + '\0'),   // a type name outside the list
        File({{"x", "base64Binary", "AAAA"}}),                                                 // an xsi type outside the list
        File({{"x", "int", "99999999999"}}),                                                   // too wide for int
        File({{"x", "int", "12abc"}}),
        File({{"x", "boolean", "yes"}}),
        File({{"x", "guid", "not-a-guid"}}),
        Types + "\n<ArrayOfKeyValueOfstringanyType><broken",
        Types + "\n<A><KeyValueOfstringanyType><Key>k</Key></KeyValueOfstringanyType></A>",   // no value
        Types + "\n<A><KeyValueOfstringanyType><Key>k</Key><Value>untyped</Value></KeyValueOfstringanyType></A>",
    };
    for (const std::string& file : refused)
        EXPECT_THROW(MigrationHelper::ParseApplicationSettingsData(file), Runtime::FormatException) << file;
}

class MigrationHelperTest : public NetworkTests::NetworkTest {
protected:
    void WriteOldFile(const std::string& content)
    {
        std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
        // Binary mode writes the '\0' separators and the "\r\n" exactly as File produced them.
        std::ofstream(Runtime::StorageRoots::LocalFolder() / "__ApplicationSettings", std::ios::binary) << content;
    }
};

// Every old value comes across under its key (the old push choice too, for the push
// manager to take over), replacing what is there; an empty value is skipped.
TEST_F(MigrationHelperTest, CopiesEveryValueOnce)
{
    WriteOldFile(File({{"uidSL", "string", "old-user"},
                       {"udidGuid", "guid", "6f1c2a7e-4b3d-4e8a-9c15-2d7b0e9f4a61"},
                       {"isChildMode", "boolean", "true"},
                       {"PushNotificationsSettingsKey", "boolean", "false"},
                       {"udidAdv", "nil", ""}}));
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool> childMode("isChildMode", false);
    childMode.SetValue(false);

    // Returns true when values were copied over; udidAdv was nil and stays unstored.
    EXPECT_TRUE(MigrationHelper::CheckAndMigrateLocalSettingsData());
    EXPECT_EQ(Stored("uidSL"), "old-user");
    EXPECT_EQ(Stored("udidGuid"), "6f1c2a7e-4b3d-4e8a-9c15-2d7b0e9f4a61");
    EXPECT_FALSE(Stored("udidAdv"));
    EXPECT_TRUE(childMode.Value());
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<bool> push("PushNotificationsSettingsKey", true);
    EXPECT_TRUE(push.Exists());
    EXPECT_FALSE(push.Value());

    // A second run finds the identifiers and leaves the file alone.
    childMode.SetValue(false);
    EXPECT_FALSE(MigrationHelper::CheckAndMigrateLocalSettingsData());
    EXPECT_FALSE(childMode.Value());
}

TEST_F(MigrationHelperTest, AnExistingIdentifierMeansTheFileIsNotRead)
{
    // A udidGuid already in storage is enough to skip migration, so uidSL from the file is never
    // stored.
    Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::string>("udidGuid", "").SetValue("current");
    WriteOldFile(File({{"uidSL", "string", "old-user"}}));
    EXPECT_FALSE(MigrationHelper::CheckAndMigrateLocalSettingsData());
    EXPECT_FALSE(Stored("uidSL"));
}

TEST_F(MigrationHelperTest, AFileWithAnUnknownTypeCopiesNothing)
{
    // The entry typed QName is outside the accepted list, so the valid uidSL beside it is not
    // copied either.
    WriteOldFile(File({{"uidSL", "string", "old-user"}, {"other", "QName", "x:y"}}));
    EXPECT_FALSE(MigrationHelper::CheckAndMigrateLocalSettingsData());
    EXPECT_FALSE(Stored("uidSL"));
}

TEST_F(MigrationHelperTest, NoFile_NothingToDo)
{
    // With no old settings file present, migration reports that nothing was done.
    EXPECT_FALSE(MigrationHelper::CheckAndMigrateLocalSettingsData());
}
