/*
 * Tests the two string tables: the framework table, read from the "Parlora/Resources" files, and
 * the game table, read from "Resources". The fixture writes JSON files into a temporary folder
 * with one subfolder per language, installs a ResourceMap over that folder and sets the user's
 * languages. The tests then check how each table picks a text, how a master table set on the
 * framework replaces framework texts, and how a language override, the flow direction, the culture
 * parts and number formats, and the locale environment variables are handled. The ResourceMap,
 * user languages, override and master manager are process-wide, so the destructor resets each of
 * them.
 */
#include "platform/GameClient/Localization/LocalizationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/NumberFormatter.h"
#include "runtime/globalization/ApplicationLanguages.h"
#include "runtime/globalization/ResourceContext.h"
#include "runtime/globalization/ResourceMap.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/ScopedEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using Runtime::Xaml::FlowDirection;
using Veltrix::Parlora::Localization::LocalizationManager;
using GameStrings = Veltrix::GameClient::Localization::LocalizationManager;
using Veltrix::Utils::NumberFormatter;

namespace {

// A strings folder of the test's own, the user's languages and no override; everything
// restored afterwards.
class LocalizationTest : public ::testing::Test {
protected:
    // Every setting reset here is global state; one left set would change the lookups of the tests
    // that run after it.
    ~LocalizationTest() override
    {
        Runtime::ResourceMap::SetCurrent(nullptr);
        Runtime::ResourceContext::SetUserLanguages(std::nullopt);
        Runtime::ApplicationLanguages::SetPrimaryLanguageOverride({});
        LocalizationManager::SetMasterLocalizationManager(nullptr);
    }

    // Writes "<language>/<file>.json" holding `json`.
    void Write(const std::string& language, const std::string& file, const std::string& json)
    {
        // A file name with a slash, such as "Parlora/Resources", adds a subfolder, so
        // create_directories makes every missing level.
        const auto path = Folder() / language / (file + ".json");
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before Use installs the map.
        std::ofstream(path) << json;
    }

    // Makes the written files the app's resources and `languages` the user's.
    void Use(std::vector<std::string> languages)
    {
        // The tests call this after their Write calls. Each call installs a new map rooted at the
        // fixture's folder.
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(Folder()));
        Runtime::ResourceContext::SetUserLanguages(std::move(languages));
    }

    // The folder is deleted together with m_dir when the fixture is destroyed.
    std::filesystem::path Folder() const { return m_dir.path().toStdString(); }

    QTemporaryDir m_dir;
};

TEST_F(LocalizationTest, Master_WinsOnlyWithATextInTheUsersLanguage)
{
    // Given framework texts in German and English, a game text for Ok in German and a
    // game text for Share in English only; the user reads German
    Write("de-DE", "Parlora/Resources", R"({"Ok": "OK", "Share": "Teilen"})");
    Write("en-US", "Parlora/Resources", R"({"Ok": "OK", "Share": "Share"})");
    Write("de-DE", "Resources", R"({"Ok": "Alles klar"})");
    Write("en-US", "Resources", R"({"Share": "Share with friends"})");
    Use({"de-DE"});
    // From here on, the framework's lookups first ask the game table.
    LocalizationManager::SetMasterLocalizationManager(std::make_shared<GameStrings>());

    // Then the game's German text wins, its English fallback does not
    EXPECT_EQ(LocalizationManager::Ok(), "Alles klar");
    // The game table's Share exists only in English, which is no valid match for a German user, so
    // the framework's German text is used instead.
    EXPECT_EQ(LocalizationManager::Share(), "Teilen");
    // And the table's own lookup ignores the master
    EXPECT_EQ(LocalizationManager::RequestString("Ok").Value, "OK");
    // And the game's table falls back to English when it has nothing else
    EXPECT_EQ(GameStrings::GetStringCandidate("Share").Value, "Share with friends");
    // The value is still filled from the English fallback; only the match flag is false.
    EXPECT_FALSE(GameStrings::GetStringCandidate("Share").IsValidMatch);
}

TEST_F(LocalizationTest, MissingKey_IsTheEmptyTextWithoutLanguage)
{
    Write("en-US", "Parlora/Resources", R"({"Ok": "OK"})");
    Use({"en-US"});

    // The key is absent from every table, so no language is reported.
    const auto candidate = LocalizationManager::GetStringCandidate("NoSuchKey");

    EXPECT_EQ(candidate.Value, "");
    EXPECT_FALSE(candidate.IsValidMatch);
    EXPECT_EQ(candidate.Language, std::nullopt);
    // The file has no "Hide" key, so the accessor gives the empty text.
    EXPECT_EQ(LocalizationManager::Hide(), "");
}

TEST_F(LocalizationTest, LanguageMatch_AcceptsMoreGeneralAndMoreSpecificForms)
{
    struct Case {
        std::string userLanguage;
        std::string resourceLanguage;
        bool valid;
    };
    // A language matches either as a prefix or as an extension of the other. In the de-DE case the
    // text is still found through the fallback, but IsValidMatch is false.
    const Case cases[] = {
        {"pt-BR", "pt", true},
        {"pt", "pt-BR", true},
        {"en-US", "en-US", true},
        {"de-DE", "en-US", false},   // the fallback to the default language
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so a file written for one case cannot satisfy another.
        QTemporaryDir dir;
        const auto path = std::filesystem::path(dir.path().toStdString()) / c.resourceLanguage / "Resources.json";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << R"({"Yes": "text"})";
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(dir.path().toStdString()));
        Runtime::ResourceContext::SetUserLanguages(std::vector<std::string>{c.userLanguage});

        const auto candidate = GameStrings::RequestString("Yes");

        EXPECT_EQ(candidate.Value, "text") << c.userLanguage;
        EXPECT_EQ(candidate.IsValidMatch, c.valid) << c.userLanguage << " / " << c.resourceLanguage;
        // The reported language is the resource folder's name in lower case, so "pt-BR" becomes
        // "pt-br".
        EXPECT_EQ(candidate.Language, QString::fromStdString(c.resourceLanguage).toLower().toStdString());
    }
}

TEST_F(LocalizationTest, LanguageOverride_ComesBeforeTheUsersLanguages)
{
    Write("en-US", "Parlora/Resources", R"({"Yes": "Yes"})");
    Write("de-DE", "Parlora/Resources", R"({"Yes": "Ja"})");
    Use({"en-US"});

    // The override is consulted before the user's en-US, and the language code and the number
    // grouping (dots) follow it.
    Runtime::ApplicationLanguages::SetPrimaryLanguageOverride("de-DE");
    EXPECT_EQ(LocalizationManager::Yes(), "Ja");
    EXPECT_TRUE(LocalizationManager::GetStringCandidate("Yes").IsValidMatch);
    EXPECT_EQ(LocalizationManager::LanguageCode(), "de");
    EXPECT_EQ(NumberFormatter::Format(1234567), "1.234.567");

    // Clearing the override with the empty value brings back the user's languages.
    Runtime::ApplicationLanguages::SetPrimaryLanguageOverride({});
    EXPECT_EQ(LocalizationManager::Yes(), "Yes");
    EXPECT_EQ(LocalizationManager::LanguageCode(), "en");
}

TEST_F(LocalizationTest, FlowDirection_RightToLeftOnlyForTheExactName)
{
    // Only the exact name "RightToLeft" gives right-to-left; other spellings, the empty text and
    // an absent key all give left-to-right.
    const std::pair<std::optional<std::string>, FlowDirection> cases[] = {
        {"RightToLeft", FlowDirection::RightToLeft},
        {"LeftToRight", FlowDirection::LeftToRight},
        {"rtl", FlowDirection::LeftToRight},
        {"", FlowDirection::LeftToRight},
        {std::nullopt, FlowDirection::LeftToRight},
    };
    for (const auto& [text, expected] : cases) {
        QTemporaryDir dir;
        const auto path = std::filesystem::path(dir.path().toStdString()) / "en-US" / "Parlora" / "Resources.json";
        std::filesystem::create_directories(path.parent_path());
        // With no value, "{}" is written, so the key is absent.
        std::ofstream(path) << (text ? R"({"ResourceFlowDirection": ")" + *text + "\"}" : "{}");
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(dir.path().toStdString()));
        Runtime::ResourceContext::SetUserLanguages(std::vector<std::string>{"en-US"});

        EXPECT_EQ(LocalizationManager::FlowDirection(), expected) << text.value_or("(absent)");
    }
}

TEST_F(LocalizationTest, CultureParts_AndNumberFormats)
{
    struct Case {
        std::string culture;
        std::string languageCode;
        std::optional<std::string> countryCode;
        std::string formatted;
    };
    // The second part is taken as the country even when it is a script, so "zh-Hans-CN" gives
    // "Hans". With no second part the country is nullopt, and the Arabic cases format without
    // grouping separators.
    const Case cases[] = {
        {"en-US", "en", "US", "1,234,567"},
        {"de-DE", "de", "DE", "1.234.567"},
        {"en", "en", std::nullopt, "1,234,567"},
        {"zh-Hans-CN", "zh", "Hans", "1,234,567"},
        {"ar", "ar", std::nullopt, "1234567"},
        {"ar-SA", "ar", "SA", "1234567"},
    };
    // The folder holds no files here; only the user's languages change per case.
    Use({"en-US"});
    for (const auto& c : cases) {
        Runtime::ResourceContext::SetUserLanguages(std::vector<std::string>{c.culture});

        EXPECT_EQ(LocalizationManager::LanguageCode(), c.languageCode) << c.culture;
        EXPECT_EQ(LocalizationManager::CountryCode(), c.countryCode) << c.culture;
        EXPECT_EQ(NumberFormatter::Format(1234567), c.formatted) << c.culture;
    }
    // The sign stays in front, and numbers under a thousand get no separator.
    EXPECT_EQ(NumberFormatter::Format(-5), "-5");
}

namespace {

// Sets the locale variables for the life of the object (null: unset) and puts the
// previous values back.
class LocaleEnvironment {
public:
    // A null value unsets its variable. ScopedEnvironment puts back the earlier values when the
    // object is destroyed.
    LocaleEnvironment(const char* all, const char* numeric, const char* measurement, const char* lang)
    {
        for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_NUMERIC", numeric}, {"LC_MEASUREMENT", measurement}, {"LANG", lang}})
            m_environment.Set(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

private:
    TestSupport::ScopedEnvironment m_environment;
};

} // namespace

TEST_F(LocalizationTest, CurrentLocaleAndIsMetric_FollowTheRegionNotTheTextLanguage)
{
    struct Case {
        const char* all;
        const char* numeric;
        const char* measurement;
        const char* lang;
        std::string locale;
        bool metric;
    };
    // The locale comes from LC_ALL, else LC_NUMERIC, else LANG, with the encoding and any "@"
    // modifier dropped and the underscore turned into a dash. Metric follows LC_MEASUREMENT before
    // LANG. An empty variable counts as unset, and the C locale or no variable at all gives
    // "en-US".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "de_AT.UTF-8", "de-AT", true},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en-US", false},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", "en-GB", true},     // the UK counts as metric
        {nullptr, nullptr, nullptr, "my_MM.UTF-8", "my-MM", false},
        {nullptr, nullptr, nullptr, "en_LR", "en-LR", false},
        {nullptr, "fr_CA.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "fr-CA", false},   // each category its own
        {nullptr, nullptr, "de_DE.UTF-8", "en_US.UTF-8", "en-US", true},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "en-US", false},   // LC_ALL wins
        {"", "sr_RS.UTF-8@latin", nullptr, "sr_RS.UTF-8@latin", "sr-RS", true},      // an empty one is unset
        {nullptr, nullptr, nullptr, "C.UTF-8", "en-US", false},
        {nullptr, nullptr, nullptr, nullptr, "en-US", false},
    };
    // The texts are in Brazilian Portuguese whatever the region
    Use({"pt-BR"});
    for (const auto& c : cases) {
        // The environment is built inside the loop, so each case's variables are restored before
        // the next case sets its own.
        const LocaleEnvironment environment(c.all, c.numeric, c.measurement, c.lang);

        EXPECT_EQ(LocalizationManager::CurrentLocale(), c.locale) << (c.lang ? c.lang : "(no LANG)");
        EXPECT_EQ(GameStrings::CurrentLocale(), c.locale);
        EXPECT_EQ(LocalizationManager::IsMetric(), c.metric) << c.locale;
        // The language code and the number format follow the pt-BR text language, not the region
        // from the environment.
        EXPECT_EQ(LocalizationManager::LanguageCode(), "pt");
        EXPECT_EQ(NumberFormatter::Format(1234567), "1.234.567");
    }
}

TEST_F(LocalizationTest, PackageTables_HaveAnEnglishTextForEveryKey)
{
    // The tables are looked up in the package's asset folder; when no en-US table ships, the test
    // is skipped.
    const auto strings = Runtime::StorageRoots::PackageFolder() / "Assets" / "Strings";
    if (!std::filesystem::exists(strings / "en-US"))
        GTEST_SKIP() << "this build has no package string tables";
    Runtime::ResourceContext::SetUserLanguages(std::vector<std::string>{"en-US"});

    // Every key must find an en-US text as a valid match, not only as a fallback.
    for (std::string_view key : LocalizationManager::Keys)
        EXPECT_TRUE(LocalizationManager::RequestString(key).IsValidMatch) << "framework key " << key;
    for (std::string_view key : GameStrings::Keys)
        EXPECT_TRUE(GameStrings::RequestString(key).IsValidMatch) << "game key " << key;
    // The counts pin the key lists, so adding or removing a key means changing both the table
    // files and these numbers.
    EXPECT_EQ(std::size(LocalizationManager::Keys), 253u);
    EXPECT_EQ(std::size(GameStrings::Keys), 134u);
    EXPECT_EQ(LocalizationManager::Ok(), "OK");
    EXPECT_EQ(LocalizationManager::FlowDirection(), FlowDirection::LeftToRight);
}

} // namespace
