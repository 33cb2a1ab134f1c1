/*
 * Tests for the static application configuration: its defaults, the two ids that throw until they
 * are set, the settings struct's constructors, and reads of values another thread keeps changing.
 * The configuration is process-wide, so the tests that change values put them back before they
 * end. This keeps the defaults test valid whatever order the tests run in.
 */
#include "platform/Core/AppConfiguration.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <thread>

using Veltrix::Core::AppConfiguration;
using Veltrix::Core::SoundProcessing::SoundProcessingSettings;

namespace {

// Every value is read with nothing set first; a test that left a value changed in this process
// would break this one.
TEST(AppConfigurationTest, Defaults_AreTheProductFamilysValues)
{
    EXPECT_EQ(AppConfiguration::ApplicationName(), "Parlora");
    EXPECT_EQ(AppConfiguration::InfoFooterYear(), "2015");
    EXPECT_FALSE(AppConfiguration::AllowPush());
    EXPECT_FALSE(AppConfiguration::UseLandscapeLayout());
    EXPECT_EQ(AppConfiguration::DesignVersion(), 2);
    // The five-argument constructor takes pitch correction, pitch, female adaptive pitch, rate and
    // tempo, as the adaptive case below shows.
    EXPECT_EQ(AppConfiguration::SoundProcessingSettings(), SoundProcessingSettings(false, 6, 6, 15.0f, 0.0f));
    EXPECT_EQ(AppConfiguration::ListenDuration(), 15);
    EXPECT_FLOAT_EQ(AppConfiguration::NormalListenTimeout(), 0.4f);
    EXPECT_FLOAT_EQ(AppConfiguration::LongerListenTimeout(), 3.0f);
    EXPECT_EQ(AppConfiguration::AudioSampleRate(), 48000);
    EXPECT_EQ(AppConfiguration::AudioBitDepth(), 16);
    EXPECT_EQ(AppConfiguration::SoundDirectory(), "./Assets/Sounds/");
    EXPECT_FALSE(AppConfiguration::ForceSSPing());
    EXPECT_EQ(AppConfiguration::VideoEndFrameName(), "padding");
    EXPECT_EQ(AppConfiguration::VideoDuration(), 45000);
    EXPECT_EQ(AppConfiguration::VideoEndImageUri(), "");
    EXPECT_EQ(AppConfiguration::VideoEndFrameDuration(), 3000);
    EXPECT_EQ(AppConfiguration::VideosFolderName(), "Parlora");
    EXPECT_EQ(AppConfiguration::SharedVideoFilename(), "Video");
    EXPECT_EQ(AppConfiguration::SharedPhotosFolderName(), "Parlora");
    EXPECT_EQ(AppConfiguration::SharedPhotoFilename(), "photo");
    EXPECT_EQ(AppConfiguration::YouTubeClientSecretJSONUri(), "ms-appx:///Assets/client_secret.json");
    EXPECT_TRUE(AppConfiguration::YoutubeTags().empty());
    EXPECT_EQ(AppConfiguration::VirtualCurrencyThousandsExponent(), 4);
    EXPECT_EQ(AppConfiguration::VirtualCurrencyType(), "gc");
    EXPECT_FALSE(AppConfiguration::HasAddons());
    EXPECT_FALSE(AppConfiguration::HasBundledAddons());
    // Unset here means an empty optional, not an empty pattern.
    EXPECT_FALSE(AppConfiguration::BundledAddonIdsRegex().has_value());
    EXPECT_FALSE(AppConfiguration::AllowWardrobe());
    EXPECT_EQ(AppConfiguration::AddonIconSize(), 148);
    EXPECT_EQ(AppConfiguration::AssetsURLPrefixFallback(), "");
    EXPECT_FALSE(AppConfiguration::AllowAdBanners());
    EXPECT_FALSE(AppConfiguration::AllowAdInterstitials());
    EXPECT_EQ(AppConfiguration::VungleClipsId(), "");
    EXPECT_FALSE(AppConfiguration::IgnoreSessionChecks());
}

TEST(AppConfigurationTest, RequiredIds_ThrowUntilSetThenReadBack)
{
    // Each row pairs a getter with its setter and the exact message thrown while unset; the setter
    // takes an optional so that nullopt clears the value.
    const struct {
        std::string (*get)();
        void (*set)(std::optional<std::string>);
        const char* notSetMessage;
    } cases[] = {
        {&AppConfiguration::ApplicationId, &AppConfiguration::SetApplicationId,
         "Application ID is not set and cannot be used. Set the AppConfiguration.AppliactionId in app code first."},
        {&AppConfiguration::ApplicationIapPrefix, &AppConfiguration::SetApplicationIapPrefix,
         "Application IAP prefix is not set and cannot be used. Set the AppConfiguration.AppliactionIapPrefix in "
         "app code first."},
    };
    for (const auto& c : cases) {
        // Failures inside the loop are tagged with the row's message, so the failing row can be
        // told apart.
        SCOPED_TRACE(c.notSetMessage);
        try {
            c.get();
            // A non-fatal failure, so the set and clear steps still run for this row.
            ADD_FAILURE() << "no error while unset";
        } catch (const Runtime::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), c.notSetMessage);
        }

        c.set("vxwinmimblet");
        EXPECT_EQ(c.get(), "vxwinmimblet");

        // Clearing the value makes the getter throw again and leaves the id unset for any later
        // test.
        c.set(std::nullopt);
        EXPECT_THROW(c.get(), Runtime::InvalidOperationException);
    }
}

TEST(AppConfigurationTest, SoundProcessingSettings_ConstructorsFillPitchesFromTheirArguments)
{
    // The two-argument form takes pitch and rate: all three pitches get the one value, correction
    // is off and tempo is 0.
    const SoundProcessingSettings app(6, 15.0f);
    EXPECT_FALSE(app.UsePitchCorrection);
    EXPECT_EQ(app.Pitch, 6.0f);
    EXPECT_EQ(app.AdaptivePitchMale, 6.0f);
    EXPECT_EQ(app.AdaptivePitchFemale, 6.0f);
    EXPECT_EQ(app.Rate, 15.0f);
    EXPECT_EQ(app.Tempo, 0.0f);

    const SoundProcessingSettings adaptive(true, 4, 9, 10.0f, 5.0f);
    EXPECT_TRUE(adaptive.UsePitchCorrection);
    EXPECT_EQ(adaptive.Pitch, 4.0f);
    EXPECT_EQ(adaptive.AdaptivePitchFemale, 9.0f);
    EXPECT_EQ(adaptive.Tempo, 5.0f);
}

TEST(AppConfigurationTest, ValuesChangedLater_AreReadWholeFromOtherThreads)
{
    // Given a writer switching the closing frame and clip length while readers read them
    const auto previousName = AppConfiguration::VideoEndFrameName();
    // Both values are saved because the writer leaves them changed; its last pass, with i = 1999,
    // clears the name.
    const auto previousDuration = AppConfiguration::VideoDuration();
    // Even passes set a numbered name and 45000, odd passes clear the name and set 20000.
    std::thread writer([] {
        for (int i = 0; i < 2000; ++i) {
            const bool none = i % 2 == 1;
            AppConfiguration::SetVideoEndFrameName(none ? std::nullopt
                                                        : std::optional<std::string>("a longer frame name " +
                                                                                     std::to_string(i)));
            AppConfiguration::SetVideoDuration(i % 2 ? 20000 : 45000);
        }
    });
    // Only the reader writes this flag, and the main thread reads it after the join.
    bool allWhole = true;
    std::thread reader([&allWhole] {
        for (int i = 0; i < 2000; ++i) {
            const auto name = AppConfiguration::VideoEndFrameName();
            const auto duration = AppConfiguration::VideoDuration();
            // The reader may run before the first write, so the default "padding" is allowed too.
            // rfind at position 0 is a starts-with test, so any value that is not null, not the
            // default and lacks the full prefix clears the flag.
            allWhole = allWhole && (!name || name->rfind("a longer frame name ", 0) == 0 || *name == "padding") &&
                       (duration == 20000 || duration == 45000);
        }
    });
    writer.join();
    reader.join();

    // Then every read saw one whole value
    EXPECT_TRUE(allWhole);
    // Restoring both values keeps the defaults test valid in this process.
    AppConfiguration::SetVideoEndFrameName(previousName);
    AppConfiguration::SetVideoDuration(previousDuration);
}

} // namespace
