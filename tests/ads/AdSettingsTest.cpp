/*
 * Tests that the ads settings loader turns the XML settings document into AdSettings and back byte
 * for byte, matches names by namespace, and rejects malformed input with one fixed FormatException
 * message. Other tests go through the loader's files. Load prefers a readable local copy over the
 * package copy, and Save replaces the whole file. Concurrent Update calls keep both changes, and a
 * save killed mid-write leaves either the old document or the new one. A table drives MergeGrid
 * and checks which JSON keys change the settings and which are logged as unparsable. Every test
 * runs on the private folders, store and clock that AdsTest sets up.
 */
#include "AdsTestSupport.h"

#include "ads/AdSettingsLoader.h"
#include "ads/Banners/OfflineBanner.h"
#include "ads/Banners/Smaato.h"
#include "ads/Interstitials/Smaato.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Veltrix::Ads;
using AdsTests::ReadText;
using AdsTests::WriteText;

namespace {

// The reference document that the round-trip test reads and must reproduce exactly.
const std::filesystem::path GoldenFile = std::filesystem::path(MIMBLET_ADS_TEST_DATA) / "AdSettingsGolden.xml";

// Creates all four optional lists empty and sets only the load time-out, so Serialize has
// everything it needs. Tests tell two saved documents apart by AdLoadTimeout alone, for example
// MinimalSettings(11) against MinimalSettings(22).
AdSettings MinimalSettings(std::int32_t loadTimeout = 10)
{
    AdSettings settings;
    settings.InterstitialProvidersConfig.emplace();
    settings.BannerProvidersConfig.emplace();
    settings.BannerProviderPriority.emplace();
    settings.InterstitialProviderPriority.emplace();
    settings.AdLoadTimeout = loadTimeout;
    return settings;
}

} // namespace

// Adds nothing to AdsTest, so each test gets the base fixture's temporary data and package
// folders.
class AdSettingsTest : public AdsTests::AdsTest {};

// Reading the golden document and writing it again gives the same bytes: attribute
// order, omitted nulls, the namespaced children of the interstitial provider, the
// declaration text.
TEST_F(AdSettingsTest, GoldenDocument_RoundTripsByteForByte)
{
    // ReadText returns an empty string when the file cannot be opened, so this catches a missing
    // golden file before parsing starts.
    const std::string golden = ReadText(GoldenFile);
    ASSERT_FALSE(golden.empty());

    const auto settings = AdSettingsLoader::Deserialize(golden);

    // The fields asserted here cover the interstitial provider's namespaced children, an AppId
    // holding an ampersand that XML must escape, a nil offline path, an empty priority list and a
    // negative time span. All of them must survive the write at the end.
    ASSERT_EQ(settings->InterstitialProvidersConfig->size(), 1u);
    const auto& interstitial = settings->InterstitialProvidersConfig->at(0);
    EXPECT_EQ(interstitial->AppId(), "1100042");
    EXPECT_TRUE(interstitial->Initialized());
    EXPECT_TRUE(interstitial->Coppa());
    ASSERT_EQ(settings->BannerProvidersConfig->size(), 4u);
    EXPECT_EQ(settings->BannerProvidersConfig->at(2)->AppId(), "in-house & co");
    // dynamic_cast yields null if the loader built any other Banner class for this entry, and the
    // assertion then stops the test before offline is used.
    const auto* offline = dynamic_cast<Banners::OfflineBanner*>(settings->BannerProvidersConfig->at(3).get());
    ASSERT_NE(offline, nullptr);
    // A nil path reads as nullopt; the byte comparison below shows it is written back the way the
    // document had it.
    EXPECT_EQ(offline->OfflineBannerPath(), std::nullopt);
    EXPECT_EQ(settings->BannerProviderPriority, (AdSettings::NameList{"Smaato", "VxAdProvider"}));
    // An empty element gives an engaged, empty list, which compares unequal to an absent list.
    EXPECT_EQ(settings->InterstitialProviderPriority, AdSettings::NameList{});
    EXPECT_EQ(settings->ClientCountryCode, "US");
    EXPECT_EQ(settings->AdFullScreenTimeSpan, -5);
    EXPECT_TRUE(settings->AdsAgeGateOptIn);
    EXPECT_EQ(settings->PreviousInterstitialTicks, 639000000000000000);

    // The comparison is on the exact text, so attribute order, indentation, the declaration and
    // line endings all count.
    EXPECT_EQ(AdSettingsLoader::Serialize(*settings), golden);
}

TEST_F(AdSettingsTest, NewSettings_WriteOnlyTheAlwaysPresentMembers)
{
    // A default AdSettings leaves the lists and the country unset, and only these five plain
    // members are written, in this order. The declaration names utf-16 although the result is a
    // std::string.
    EXPECT_EQ(AdSettingsLoader::Serialize(AdSettings{}),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<AdSettings xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
              "  <AdFullScreenTimeSpan>0</AdFullScreenTimeSpan>\n"
              "  <AdLoadTimeout>0</AdLoadTimeout>\n"
              "  <AdRefreshInterval>0</AdRefreshInterval>\n"
              "  <AdsAgeGateOptIn>false</AdsAgeGateOptIn>\n"
              "  <PreviousInterstitialShown>0</PreviousInterstitialShown>\n"
              "</AdSettings>\n");
    // Reading creates every list, empty where the document has none
    const auto read = AdSettingsLoader::Deserialize(AdSettingsLoader::Serialize(AdSettings{}));
    // After reading, the lists are engaged but empty, while the optional country stays nullopt.
    // Absent lists and absent scalars therefore come back differently.
    EXPECT_TRUE(read->BannerProvidersConfig && read->BannerProvidersConfig->empty());
    EXPECT_TRUE(read->InterstitialProviderPriority && read->InterstitialProviderPriority->empty());
    EXPECT_EQ(read->ClientCountryCode, std::nullopt);
}

// Names are matched by namespace, however the document spells them: a prefix bound to
// the interstitial namespace reads, the same local name elsewhere is skipped.
TEST_F(AdSettingsTest, NamespacePrefixes_AreResolved)
{
    // Inside the interstitial Smaato, only i:Initialized is read: the unprefixed InterstitialReady
    // and its o: copy are skipped, and o:AppId is ignored. o:Smaato and the unknown AdMob are
    // dropped. Of the banners only the unqualified Smaato survives, and its Initialized in the
    // interstitial namespace is not read. The o:ClientCountryCode is skipped and the nil one
    // leaves nullopt.
    const auto settings = AdSettingsLoader::Deserialize(R"(<?xml version="1.0" encoding="utf-8"?>
<AdSettings xmlns:i="Veltrix.WP8.Ads.Interstitials" xmlns:o="urn:other">
  <InterstitialProvidersConfig>
    <Smaato AppId="7" o:AppId="ignored">
      <i:Initialized>true</i:Initialized>
      <InterstitialReady>true</InterstitialReady>
      <o:InterstitialReady>true</o:InterstitialReady>
    </Smaato>
    <o:Smaato AppId="8"/>
    <AdMob AppId="9"/>
  </InterstitialProvidersConfig>
  <BannerProvidersConfig xmlns:b="">
    <Smaato AppId="1"><Initialized xmlns="Veltrix.WP8.Ads.Interstitials">true</Initialized></Smaato>
    <Smaato xmlns="urn:other" AppId="2"/>
  </BannerProvidersConfig>
  <o:ClientCountryCode>XX</o:ClientCountryCode>
  <ClientCountryCode xsi:nil="true" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/>
  <Unknown>5</Unknown>
  <AdLoadTimeout> +12 </AdLoadTimeout>
</AdSettings>)");

    ASSERT_EQ(settings->InterstitialProvidersConfig->size(), 1u);
    EXPECT_EQ(settings->InterstitialProvidersConfig->at(0)->AppId(), "7");
    EXPECT_TRUE(settings->InterstitialProvidersConfig->at(0)->Initialized());
    EXPECT_FALSE(settings->InterstitialProvidersConfig->at(0)->InterstitialReady());
    ASSERT_EQ(settings->BannerProvidersConfig->size(), 1u);
    EXPECT_EQ(settings->BannerProvidersConfig->at(0)->AppId(), "1");
    EXPECT_FALSE(settings->BannerProvidersConfig->at(0)->Initialized());
    EXPECT_EQ(settings->ClientCountryCode, std::nullopt);
    // Spaces around the number and a leading plus sign are accepted, so " +12 " gives 12.
    EXPECT_EQ(settings->AdLoadTimeout, 12);
}

TEST_F(AdSettingsTest, MalformedDocuments_AreFormatErrors)
{
    // Each input must throw FormatException. The cases are empty text, an unclosed root, a wrong
    // root name, the right local name in another namespace, and a non-number. Then a value one
    // past the 32-bit signed maximum, a boolean written "yes", and an attribute boolean in
    // capitals.
    for (const char* text : {"", "<AdSettings>", "<Other/>", "<a:AdSettings xmlns:a=\"urn:x\"/>",
                             "<AdSettings><AdLoadTimeout>ten</AdLoadTimeout></AdSettings>",
                             "<AdSettings><AdLoadTimeout>2147483648</AdLoadTimeout></AdSettings>",
                             "<AdSettings><AdsAgeGateOptIn>yes</AdsAgeGateOptIn></AdSettings>",
                             "<AdSettings><BannerProvidersConfig><Smaato Coppa=\"TRUE\"/></BannerProvidersConfig></AdSettings>"}) {
        try {
            AdSettingsLoader::Deserialize(text);
            // Reached only when nothing was thrown; any other exception type escapes the loop and
            // fails the test.
            ADD_FAILURE() << text;
        } catch (const Runtime::FormatException& e) {
            // All of these causes give the same message text.
            EXPECT_STREQ(e.what(), "Config file was not in the expected format or not found") << text;
        }
    }
}

TEST_F(AdSettingsTest, AProviderWithoutAnElement_CannotBeWritten)
{
    // A Banner subclass with no element of its own in the document format. Serialize must refuse
    // it with InvalidOperationException instead of writing a document without it.
    class OtherBanner final : public Banners::Banner {
    public:
        Banners::BannerType Type() const override { return Banners::BannerType::AdMob; }
        std::shared_ptr<QQuickItem> RequestNewElement() override { return nullptr; }
        void Clean() override {}
    };
    AdSettings settings = MinimalSettings();
    settings.BannerProvidersConfig->push_back(std::make_shared<OtherBanner>());
    EXPECT_THROW(AdSettingsLoader::Serialize(settings), Runtime::InvalidOperationException);
}

// The package copy alone is used; a readable local copy wins; a malformed one falls back
// to the package's; none at all gives none; the first save creates the local copy.
TEST_F(AdSettingsTest, Load_PrefersAReadableLocalCopy)
{
    // Before any file exists, Load returns null rather than throwing.
    const AdSettingsLoader loader;
    EXPECT_EQ(loader.Load(), nullptr);

    // With only the package copy present, Load reads it, and reading does not create a local copy.
    WriteText(PackageFile("AdSettings.xml"), AdSettingsLoader::Serialize(MinimalSettings(11)));
    EXPECT_EQ(loader.Load()->AdLoadTimeout, 11);
    EXPECT_FALSE(std::filesystem::exists(LocalFile("AdSettings.xml")));

    // Save writes the local copy, which then holds exactly the bytes of the package document.
    loader.Save(*loader.Load());
    EXPECT_EQ(ReadText(LocalFile("AdSettings.xml")), AdSettingsLoader::Serialize(MinimalSettings(11)));

    // A readable local copy now takes precedence over the package copy.
    WriteText(LocalFile("AdSettings.xml"), AdSettingsLoader::Serialize(MinimalSettings(22)));
    EXPECT_EQ(loader.Load()->AdLoadTimeout, 22);

    // A truncated local copy fails to parse, and Load falls back to the package copy (time-out 11)
    // instead of throwing.
    WriteText(LocalFile("AdSettings.xml"), "<AdSettings><AdLoadTimeout>");
    EXPECT_EQ(loader.Load()->AdLoadTimeout, 11);
}

// Passes only if saving the shorter document truncates or replaces the file, so no tail of the
// golden-sized document is left after it.
TEST_F(AdSettingsTest, ShorterSave_LeavesExactlyTheNewDocument)
{
    const AdSettingsLoader loader;
    // operator* copies the settings out of the pointer that Deserialize returns.
    AdSettings longer = AdSettingsLoader::Deserialize(ReadText(GoldenFile)).operator*();
    loader.Save(longer);
    const AdSettings shorter = MinimalSettings();
    loader.Save(shorter);
    EXPECT_EQ(ReadText(LocalFile("AdSettings.xml")), AdSettingsLoader::Serialize(shorter));
}

// Grid keys, each merged on its own: zero values, missing keys and wrong types leave the
// stored value and log what they could not read.
TEST_F(AdSettingsTest, GridMerge_Table)
{
    using Veltrix::WinUtils::Log::FileLogger;
    using Veltrix::WinUtils::Log::Logger;
    // grid is the JSON text, check asserts the merged settings, and unparsed names the keys whose
    // "Unable to parse" line must appear in the log.
    struct Case {
        const char* grid;
        std::function<void(const AdSettings&)> check;
        std::vector<std::string> unparsed;
    };
    // These are the keys logged for an empty grid; a missing fullPageAdProviders or
    // clientCountryCode is not logged.
    const std::vector<std::string> allLogged{"adProviderPriority", "adFullScreenTimeSpan", "adLoadTimeout",
                                             "adRefreshInterval", "adsAgeGateOptIn"};
    const std::vector<Case> cases{
        {R"({"adProviderPriority": ["VxAdProvider"], "fullPageAdProviders": ["Smaato", "AdMob"], "adFullScreenTimeSpan": 30,
             "adLoadTimeout": 15, "adRefreshInterval": 45, "adsAgeGateOptIn": true, "clientCountryCode": "GB"})",
         [](const AdSettings& s) {
             // A full, well-typed grid: adProviderPriority sets the banner priority and
             // fullPageAdProviders the interstitial priority.
             EXPECT_EQ(s.BannerProviderPriority, AdSettings::NameList{"VxAdProvider"});
             EXPECT_EQ(s.InterstitialProviderPriority, (AdSettings::NameList{"Smaato", "AdMob"}));
             EXPECT_EQ(s.AdFullScreenTimeSpan, 30);
             EXPECT_EQ(s.AdLoadTimeout, 15);
             EXPECT_EQ(s.AdRefreshInterval, 45);
             EXPECT_TRUE(s.AdsAgeGateOptIn);
             EXPECT_EQ(s.ClientCountryCode, "GB");
         },
         {}},
        {R"({"adProviderPriority": [], "adFullScreenTimeSpan": 0, "adLoadTimeout": 0, "adRefreshInterval": -3,
             "adsAgeGateOptIn": false, "clientCountryCode": ""})",
         [](const AdSettings& s) {
             // An empty list and false are taken as given. Zero time-outs, the negative refresh
             // interval and the empty country keep the stored values. Nothing is logged.
             EXPECT_EQ(s.BannerProviderPriority, AdSettings::NameList{});
             EXPECT_EQ(s.InterstitialProviderPriority, AdSettings::NameList{"Smaato"});
             EXPECT_EQ(s.AdFullScreenTimeSpan, 180);
             EXPECT_EQ(s.AdLoadTimeout, 10);
             EXPECT_EQ(s.AdRefreshInterval, 60);
             EXPECT_FALSE(s.AdsAgeGateOptIn);
             EXPECT_EQ(s.ClientCountryCode, "US");
         },
         {}},
        {R"({})",
         [](const AdSettings& s) {
             EXPECT_EQ(s.BannerProviderPriority, AdSettings::NameList{"Smaato"});
             EXPECT_EQ(s.AdLoadTimeout, 10);
             EXPECT_EQ(s.ClientCountryCode, "US");
         },
         allLogged},
        {R"({"adProviderPriority": "Smaato", "fullPageAdProviders": "VxAdProvider", "adFullScreenTimeSpan": "30",
             "adLoadTimeout": 1.5, "adRefreshInterval": 4294967296, "adsAgeGateOptIn": "true", "clientCountryCode": 49})",
         [](const AdSettings& s) {
             // Wrong JSON types: a string in place of a list or number, a fraction, a value too
             // large for 32 bits, a string boolean and a numeric country. All of them keep the
             // stored values, and every one except fullPageAdProviders is logged.
             EXPECT_EQ(s.BannerProviderPriority, AdSettings::NameList{"Smaato"});
             EXPECT_EQ(s.InterstitialProviderPriority, AdSettings::NameList{"Smaato"});
             EXPECT_EQ(s.AdFullScreenTimeSpan, 180);
             EXPECT_EQ(s.AdLoadTimeout, 10);
             EXPECT_EQ(s.AdRefreshInterval, 60);
             EXPECT_FALSE(s.AdsAgeGateOptIn);
             EXPECT_EQ(s.ClientCountryCode, "US");
         },
         {"adProviderPriority", "adFullScreenTimeSpan", "adLoadTimeout", "adRefreshInterval", "adsAgeGateOptIn",
          "clientCountryCode"}},
        {R"({"adProviderPriority": ["a", 1], "fullPageAdProviders": [null], "adLoadTimeout": null, "clientCountryCode": null})",
         [](const AdSettings& s) {
             // A list with a number in it and a list of null keep the stored values and are both
             // logged. A null country is kept silently, while the absent or null numeric keys are
             // logged.
             EXPECT_EQ(s.BannerProviderPriority, AdSettings::NameList{"Smaato"});
             EXPECT_EQ(s.InterstitialProviderPriority, AdSettings::NameList{"Smaato"});
             EXPECT_EQ(s.ClientCountryCode, "US");
         },
         {"adProviderPriority", "fullPageAdProviders", "adFullScreenTimeSpan", "adLoadTimeout", "adRefreshInterval",
          "adsAgeGateOptIn"}},
    };

    FileLogger::Stop(); // the log follows this test's data folder
    // The previous level is saved and restored at the end. Under ERROR the parse messages still
    // reach the log, as the checks below require.
    const auto level = Logger::Level();
    Logger::SetLevel(Logger::LogLevel::ERROR);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case starts from the same non-default values, so a kept value can be told apart
        // from a default.
        AdSettings settings = MinimalSettings();
        settings.BannerProviderPriority = AdSettings::NameList{"Smaato"};
        settings.InterstitialProviderPriority = AdSettings::NameList{"Smaato"};
        settings.AdFullScreenTimeSpan = 180;
        settings.AdRefreshInterval = 60;
        settings.ClientCountryCode = "US";
        // Clearing the log per case makes each check see only this merge's messages.
        FileLogger::Clear();
        AdSettingsLoader::MergeGrid(settings, nlohmann::json::parse(cases[i].grid));
        SCOPED_TRACE(cases[i].grid);
        cases[i].check(settings);
        const std::string log = FileLogger::ReadLog();
        for (const char* key : {"adProviderPriority", "fullPageAdProviders", "adFullScreenTimeSpan", "adLoadTimeout",
                                "adRefreshInterval", "adsAgeGateOptIn", "clientCountryCode"}) {
            // A key must appear in the log exactly when the case lists it as unparsed.
            const bool expected = std::find(cases[i].unparsed.begin(), cases[i].unparsed.end(), key) != cases[i].unparsed.end();
            // Matching up to the line end accepts either line-ending style and requires the key to
            // end the message.
            EXPECT_EQ(log.find("Unable to parse " + std::string(key) + "\n") != std::string::npos
                          || log.find("Unable to parse " + std::string(key) + "\r") != std::string::npos,
                      expected)
                << key << "\n" << log;
        }
    }
    Logger::SetLevel(level);
}

// A grid merge and the interstitial time, each a load-change-save, racing each other
// many times: the last value of both survives.
TEST_F(AdSettingsTest, ConcurrentUpdates_LoseNoChange)
{
    // The test can only pass if each Update loads, changes and saves as one step. If the two
    // threads interleaved, one thread's save could overwrite the other's latest value.
    const AdSettingsLoader loader;
    loader.Save(MinimalSettings());
    constexpr int rounds = 60;
    std::thread grid([&] {
        for (int i = 1; i <= rounds; ++i)
            loader.Update([i](AdSettings& s) { s.AdLoadTimeout = i; });
    });
    std::thread interstitial([&] {
        for (int i = 1; i <= rounds; ++i)
            loader.Update([i](AdSettings& s) { s.PreviousInterstitialTicks = i; });
    });
    grid.join();
    interstitial.join();
    const auto settings = loader.Load();
    // Each thread owns one field and its last write is rounds, so both fields equal rounds only if
    // no update was lost.
    EXPECT_EQ(settings->AdLoadTimeout, rounds);
    EXPECT_EQ(settings->PreviousInterstitialTicks, rounds);
}

// A writer killed at random moments while it saves leaves a file that reads as the old
// settings or the new.
TEST_F(AdSettingsTest, KilledSave_LeavesOldOrNew)
{
    const AdSettingsLoader loader;
    AdSettings a = MinimalSettings(1);
    AdSettings b = MinimalSettings(2);
    // Large enough that a save takes a while.
    for (int i = 0; i < 3000; ++i)
        b.BannerProvidersConfig->push_back(std::make_shared<Banners::Smaato>());
    // The file starts as a, so every read below can only see a (time-out 1, no banners) or b
    // (time-out 2, 3000 banners).
    loader.Save(a);

    // A fixed seed makes the kill delays repeat from run to run.
    std::mt19937 random(7);
    for (int round = 0; round < 10; ++round) {
        // The forked child saves a and b in turn without end and stops only when it is killed; it
        // writes to the same local file the parent reads.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                loader.Save(i % 2 ? a : b);
        }
        // A delay below 30 ms lands the kill at varied points inside a save of the large document.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // A torn file would make Deserialize throw; pairing the time-out with the banner count
        // catches a document mixed from a and b.
        const auto read = AdSettingsLoader::Deserialize(ReadText(LocalFile("AdSettings.xml")));
        ASSERT_TRUE(read->AdLoadTimeout == 1 || read->AdLoadTimeout == 2) << round;
        EXPECT_EQ(read->BannerProvidersConfig->size(), read->AdLoadTimeout == 1 ? 0u : 3000u) << round;
    }
}

TEST_F(AdSettingsTest, PreviousInterstitialTime_IsLocalTicks)
{
    AdSettings settings;
    // Default settings map to the minimum wall time point rather than to a real date.
    EXPECT_EQ(settings.PreviousInterstitialDateTime(), Runtime::Clock::WallTimePoint::min());
    // Cast to milliseconds so the trip to ticks and back compares equal at that precision.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock->WallTime());
    settings.PreviousInterstitialTicks = AdSettings::LocalTicks(now);
    EXPECT_EQ(settings.PreviousInterstitialDateTime(), now);
}

// The package's own copy reads, with the providers the managers know.
TEST_F(AdSettingsTest, PackageDefaultCopy_Reads)
{
    // MIMBLET_ADS_PACKAGE_SETTINGS names the settings file in the package.
    const auto settings = AdSettingsLoader::Deserialize(ReadText(std::filesystem::path(MIMBLET_ADS_PACKAGE_SETTINGS)));
    EXPECT_EQ(settings->InterstitialProvidersConfig->size(), 1u);
    EXPECT_EQ(settings->BannerProvidersConfig->size(), 3u);
    EXPECT_GT(settings->AdLoadTimeout, 0);
    EXPECT_GT(settings->AdRefreshInterval, 0);
    // The package copy has no previous interstitial time and positive intervals, and its text is
    // exactly what Serialize writes.
    EXPECT_EQ(settings->PreviousInterstitialTicks, 0);
    EXPECT_EQ(AdSettingsLoader::Serialize(*settings), ReadText(std::filesystem::path(MIMBLET_ADS_PACKAGE_SETTINGS)));
}
