/*
 * Checks that OrientationUtils::ChangeOrientation sets the display's auto-rotation preferences to
 * the bitwise union of each listed orientation's flag, read back as an integer.
 */
#include "platform/WinUtils/Utils/OrientationUtils.h"

#include <gtest/gtest.h>

#include <vector>

using Runtime::DisplayInformation;
using Runtime::DisplayOrientations;
using Veltrix::WinUtils::Utils::Orientation;
using Veltrix::WinUtils::Utils::OrientationUtils;

TEST(OrientationUtils, SetsTheUnionOfTheMappedFlags)
{
    // Each call replaces the preferences instead of adding to them, as the empty list after the
    // full set reads back 0.
    const auto preferencesFor = [](std::vector<Orientation> orientations) {
        OrientationUtils::ChangeOrientation(orientations);
        return static_cast<uint32_t>(DisplayInformation::AutoRotationPreferences());
    };
    EXPECT_EQ(preferencesFor({Orientation::Portrait}), 2u);
    EXPECT_EQ(preferencesFor({Orientation::PortraitFlipped}), 8u);
    EXPECT_EQ(preferencesFor({Orientation::Landscape}), 1u);
    EXPECT_EQ(preferencesFor({Orientation::LandscapeFlipped}), 4u);
    // Landscape (1) and LandscapeFlipped (4) combine to 5, and all four flags combine to 15.
    EXPECT_EQ(preferencesFor({Orientation::Landscape, Orientation::LandscapeFlipped}), 5u);
    EXPECT_EQ(preferencesFor({Orientation::Portrait, Orientation::PortraitFlipped, Orientation::Landscape,
                              Orientation::LandscapeFlipped}),
              15u);
    // A value outside the enumeration counts as portrait.
    EXPECT_EQ(preferencesFor({static_cast<Orientation>(7), Orientation::Landscape}), 3u);
    // An empty list clears the preferences.
    EXPECT_EQ(preferencesFor({}), 0u);
}
