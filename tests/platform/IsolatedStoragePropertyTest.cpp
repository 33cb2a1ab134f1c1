/*
 * Checks IsolatedStorageProperty against a temporary settings store that can be restarted,
 * tampered with, and whose log can be read. ExpectRoundTrip writes through one property and
 * restarts the store. It then reads through a new property, checking both the value and the
 * SettingType it was stored as. ExpectDefaultOverUnreadable reads a bad value twice and checks the
 * default comes back, the stored row is unchanged, and a write replaces it. The last tests fix
 * removal semantics, logging once per bad key, and consistency under concurrent writers.
 */
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using Runtime::SettingType;
using Runtime::SettingValue;
using Veltrix::WinUtils::Storage::IsolatedStorageProperty;
using namespace std::chrono_literals;

namespace {

class IsolatedStoragePropertyTest : public ::testing::Test {
protected:
    // Writes through one property, restarts, and reads through a new one.
    template <typename T>
    void ExpectRoundTrip(const std::string& key, T defaultValue, T value, SettingType storedType)
    {
        SCOPED_TRACE(key);
        // The writing property is a temporary, so the later read cannot come from that object's
        // own state.
        IsolatedStorageProperty<T>(key, defaultValue).SetValue(value);
        // Restart makes the new property read what the store persisted rather than anything held
        // in memory.
        m_settings.Restart();

        const IsolatedStorageProperty<T> property(key, defaultValue);
        EXPECT_TRUE(property.Exists());
        EXPECT_EQ(property.Value(), value);
        ASSERT_TRUE(m_settings.Stored(key));
        // The stored type shows that no widening or narrowing happened on write.
        EXPECT_EQ(m_settings.Stored(key)->Type(), storedType);
    }

    // A value the property cannot read gives its default, without throwing, and is left
    // as it is until a write replaces it.
    template <typename T>
    void ExpectDefaultOverUnreadable(const std::string& key, T defaultValue, T newValue)
    {
        SCOPED_TRACE(key);
        IsolatedStorageProperty<T> property(key, defaultValue);
        // Snapshot taken before any read, to show that reading neither rewrites nor deletes the
        // bad row.
        const auto before = StoredOrDamaged(key);

        EXPECT_EQ(property.Value(), defaultValue);
        // Read twice so the logging test below can show a second read of the same key does not log
        // again.
        EXPECT_EQ(property.Value(), defaultValue);
        // Exists stays true, since the unreadable row is still present.
        EXPECT_TRUE(property.Exists());
        EXPECT_EQ(StoredOrDamaged(key), before);

        property.SetValue(newValue);
        EXPECT_EQ(property.Value(), newValue);
    }

    // The stored value, or nullopt for one the store cannot read.
    std::optional<SettingValue> StoredOrDamaged(const std::string& key) const
    {
        try {
            return m_settings.Stored(key);
        } catch (const Runtime::FormatException&) {
            // A row of unknown type throws FormatException here, and mapping it to nullopt still
            // lets before and after be compared.
            return std::nullopt;
        }
    }

    Tests::TempSettings m_settings;
};

TEST_F(IsolatedStoragePropertyTest, AbsentKey_ReadsDefaultAndNeverWritesIt)
{
    IsolatedStorageProperty<bool> flag("isViolenceAllowed", true);
    IsolatedStorageProperty<std::optional<std::string>> text("languageOverride", std::nullopt);

    EXPECT_TRUE(flag.Value());
    EXPECT_EQ(text.Value(), std::nullopt);
    EXPECT_FALSE(flag.Exists());
    EXPECT_EQ(flag.Name(), "isViolenceAllowed");
    // DefaultValue returns the constructor's default, here true, independent of the store.
    EXPECT_TRUE(flag.DefaultValue());

    // Clearing a key that was never written changes nothing
    flag.Clear();
    EXPECT_FALSE(flag.Exists());
    // Size 0 shows that neither reading the default nor Clear wrote a row.
    EXPECT_EQ(m_settings.Local().Size(), 0u);
}

TEST_F(IsolatedStoragePropertyTest, SetValue_KeepsValueAndTypeAcrossRestart)
{
    ExpectRoundTrip<bool>("bool", true, false, SettingType::Bool);
    ExpectRoundTrip<std::int32_t>("int32", 0, -42, SettingType::Int32);
    ExpectRoundTrip<std::int64_t>("int64 large", -1, 638'000'000'000'000'000, SettingType::Int64);
    // 5 fits in 32 bits but is still stored as Int64, so the stored type follows T, not the
    // magnitude.
    ExpectRoundTrip<std::int64_t>("int64 small", -1, 5, SettingType::Int64); // not narrowed to Int32
    ExpectRoundTrip<double>("double", 0.0, 0.1, SettingType::Double);
    ExpectRoundTrip<std::string>("text", "19:00:00", "Grüße 🐱", SettingType::String);
    // An empty string is stored and read back as a present value, not treated as absent.
    ExpectRoundTrip<std::string>("empty text", "x", "", SettingType::String);
    ExpectRoundTrip<SettingValue::DateTime>("time", {}, SettingValue::DateTime {1'700'000'123'456ms}, SettingType::DateTime);
    ExpectRoundTrip<SettingValue::StringArray>("list", {}, {"a", "", "b"}, SettingType::StringArray);
    ExpectRoundTrip<std::optional<std::string>>("optional", std::nullopt, "de-DE", SettingType::String);
}

TEST_F(IsolatedStoragePropertyTest, ClearAndNoValue_RemoveTheKeySoTheDefaultReturns)
{
    IsolatedStorageProperty<std::int32_t> counter("FoodEatenCounter", 7);
    counter.SetValue(8);
    counter.Clear();
    EXPECT_FALSE(counter.Exists());
    EXPECT_EQ(counter.Value(), 7);

    IsolatedStorageProperty<std::optional<std::string>> text("uidSL", "fallback");
    text.SetValue("abc");
    // Setting nullopt on an optional property removes the key, so the default "fallback" applies
    // again.
    text.SetValue(std::nullopt);
    EXPECT_FALSE(text.Exists());
    EXPECT_EQ(text.Value(), "fallback");
}

TEST_F(IsolatedStoragePropertyTest, UnreadableStoredValue_ReadsDefaultUntilReplaced)
{
    // Given values of another type than their properties, with no conversion between
    // the two integer widths, and a row damaged outside the app
    m_settings.Local().Insert("isChildMode", std::int32_t {1});
    m_settings.Local().Insert("int32 from int64", std::int64_t {7});
    // Int32 and Int64 are not converted into each other in either direction, so both of these rows
    // read as unreadable.
    m_settings.Local().Insert("int64 from int32", std::int32_t {7});
    m_settings.Local().Insert("text from bool", true);
    m_settings.Local().Insert("optional from double", 1.5);
    m_settings.Local().Insert("damaged", true);
    // Type 99 is a tag the store does not recognise, so the row cannot be decoded at all.
    m_settings.Tamper("UPDATE setting_values SET type = 99 WHERE key = 'damaged'");

    // Then each reads as its default until a write replaces it
    ExpectDefaultOverUnreadable<bool>("isChildMode", false, true);
    ExpectDefaultOverUnreadable<std::int32_t>("int32 from int64", -1, 3);
    ExpectDefaultOverUnreadable<std::int64_t>("int64 from int32", -1, 3);
    ExpectDefaultOverUnreadable<std::string>("text from bool", "d", "new");
    ExpectDefaultOverUnreadable<std::optional<std::string>>("optional from double", std::nullopt, "new");
    ExpectDefaultOverUnreadable<bool>("damaged", true, false);

    // And each is logged once, though read twice
    const std::regex pattern("^ERROR .* -- #IsolatedStorageProperty -- The stored value of '([^']*)' cannot be read.*");
    std::vector<std::string> logged;
    for (const std::string& line : m_settings.LogLines()) {
        // Group 1 captures the key named in each error line, which gives the log order and a count
        // per key.
        if (std::smatch match; std::regex_match(line, match, pattern))
            logged.push_back(match[1]);
    }
    // Each key appears once despite two reads each, in the order the helper calls read them.
    EXPECT_EQ(logged, (std::vector<std::string> {"isChildMode", "int32 from int64", "int64 from int32", "text from bool",
                                                  "optional from double", "damaged"}));
}

TEST_F(IsolatedStoragePropertyTest, ConcurrentWritersAndReaders_SeeOnlyWrittenValues)
{
    IsolatedStorageProperty<std::int64_t> ticks("dailyReminderNextUtcTicks", -1);
    std::vector<std::thread> threads;
    for (std::int64_t t = 0; t < 4; ++t) {
        threads.emplace_back([&ticks, t] {
            for (std::int64_t i = 0; i < 25; ++i) {
                // Thread t writes t * 1000 + i for i below 25, so any value written has remainder
                // below 25 and is non-negative; seeing -1 would mean the default leaked through.
                ticks.SetValue(t * 1000 + i);
                const std::int64_t seen = ticks.Value();
                EXPECT_TRUE(seen >= 0 && seen % 1000 < 25) << seen;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Every thread's last write has i = 24, so whichever thread wins, the final remainder is 24.
    EXPECT_EQ(ticks.Value() % 1000, 24);
}

} // namespace
