/*
 * These tests cover named containers inside the local settings of a fresh temporary store. A
 * container is created once per name, found by name, and deleted together with its values. Each
 * operation refuses an empty name.
 */
#include "platform/WinUtils/Storage/WinRTSettings.h"
#include "runtime/Exceptions.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>

#include <functional>

using Veltrix::WinUtils::Storage::ISettings;
using Veltrix::WinUtils::Storage::WinRTSettings;

namespace {

class WinRTSettingsTest : public ::testing::Test {
protected:
    Tests::TempSettings m_settings;
    // Declared after m_settings, so the temporary store exists before the local settings are taken
    // from it.
    WinRTSettings m_local {Runtime::SettingsStore::Current()->LocalSettings()};
};

TEST_F(WinRTSettingsTest, Containers_AreCreatedOnceFoundByNameAndDeletedWithTheirValues)
{
    EXPECT_EQ(m_local.GetContainer("Addons"), nullptr);

    const auto created = m_local.CreateContainer("Addons");
    created->Values()->SetItem("hat", true);
    // Creating an existing name again gives a container holding the same values, as the "hat"
    // check below shows.
    const auto again = m_local.CreateContainer("Addons");
    const auto found = m_local.GetContainer("Addons");

    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name(), "Addons");
    EXPECT_EQ(again->Values()->GetItem("hat"), Runtime::SettingValue(true));
    EXPECT_TRUE(found->Values()->Contains("hat"));
    EXPECT_FALSE(m_local.Values()->Contains("hat")); // values stay in their container

    m_local.DeleteContainer("Addons");
    EXPECT_EQ(m_local.GetContainer("Addons"), nullptr);
    // A container re-created after deletion starts empty.
    EXPECT_EQ(m_local.CreateContainer("Addons")->Values()->GetItem("hat"), std::nullopt);
}

TEST_F(WinRTSettingsTest, EmptyContainerName_IsRefusedByEveryOperation)
{
    const std::function<void()> calls[] = {
        [this] { m_local.GetContainer(""); },
        [this] { m_local.CreateContainer(""); },
        [this] { m_local.DeleteContainer(""); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "an empty name was accepted";
        } catch (const Runtime::ArgumentNullException& e) {
            // Each operation reports the empty name against the parameter "containerName".
            EXPECT_EQ(e.ParamName(), "containerName");
        }
    }
}

} // namespace
