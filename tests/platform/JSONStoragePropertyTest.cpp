/*
 * Checks JSONStorageProperty, which keeps a value as JSON text in the settings store. The test
 * model converts through to_json and from_json beside its type. Construction writes the default's
 * text when the stored text is absent, empty, "null", or of another setting type. Text that does
 * not parse or does not fit the model reads as the default, stays unchanged until the next write,
 * and logs one error per property. The tests also check that a value that cannot be dumped throws
 * without changing anything. Under concurrent writes, the stored text must agree with Value().
 */
#include "platform/Utils/JSONStorageProperty.h"
#include "tests/platform/TempSettings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Veltrix::Utils::JSONStorageProperty;

namespace TestModel {

// An object kept as JSON, converted by functions found beside it.
struct Reminder {
    std::string time;
    std::int64_t ticks = 0;
    bool operator==(const Reminder&) const = default;
};

// Found by argument-dependent lookup because it sits in Reminder's namespace.
void to_json(nlohmann::json& json, const Reminder& reminder)
{
    json = {{"time", reminder.time}, {"ticks", reminder.ticks}};
}

void from_json(const nlohmann::json& json, Reminder& reminder)
{
    // at() throws when a member is missing, which is how a cut-short or differently shaped object
    // becomes unreadable.
    json.at("time").get_to(reminder.time);
    json.at("ticks").get_to(reminder.ticks);
}

} // namespace TestModel

namespace {

using TestModel::Reminder;

const Reminder Default {"19:00:00", -1};
// nlohmann::json objects keep keys sorted by default, so "ticks" precedes "time" regardless of the
// order in to_json.
const std::string DefaultText = R"({"ticks":-1,"time":"19:00:00"})";

class JSONStoragePropertyTest : public ::testing::Test {
protected:
    std::optional<std::string> StoredText(const std::string& key) const
    {
        // Reads the raw text as stored, bypassing the property's parsing.
        return m_settings.Local().TryLookup<std::string>(key);
    }

    Tests::TempSettings m_settings;
};

TEST_F(JSONStoragePropertyTest, AbsentEmptyOrNullText_IsReplacedByTheDefaultAtConstruction)
{
    m_settings.Local().Insert("empty", "");
    m_settings.Local().Insert("null", "null");

    // Each key gets its own property; for all three, construction itself writes DefaultText, so
    // Exists is true without a SetValue.
    for (const std::string key : {"absent", "empty", "null"}) {
        SCOPED_TRACE(key);
        const JSONStorageProperty<Reminder> property(key, Default);
        EXPECT_TRUE(property.Exists());
        EXPECT_EQ(StoredText(key), DefaultText);
        EXPECT_EQ(property.Value(), Default);
    }
}

TEST_F(JSONStoragePropertyTest, SetValue_StoresJsonThatTheNextRunReads)
{
    const Reminder later {"07:30:00", 638'000'000'000'000'000};
    JSONStorageProperty<Reminder>("dailyReminder", Default).SetValue(later);
    EXPECT_EQ(StoredText("dailyReminder"), R"({"ticks":638000000000000000,"time":"07:30:00"})");
    m_settings.Restart();

    const JSONStorageProperty<Reminder> property("dailyReminder", Default);
    EXPECT_EQ(property.Value(), later);
    // Reading leaves the stored text alone
    EXPECT_EQ(StoredText("dailyReminder"), R"({"ticks":638000000000000000,"time":"07:30:00"})");
}

TEST_F(JSONStoragePropertyTest, UnreadableText_GivesTheDefaultAndIsLeftUntilTheNextWrite)
{
    const std::string cases[] = {
        R"({"time":"07:30:00")", // cut short
        "not json",
        R"([1,2])",                                   // another shape
        R"({"time":"07:30:00","ticks":"soon"})",      // a member of another type
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Insert overwrites the same key on each pass, so every case starts from its own bad text.
        m_settings.Local().Insert("bad", text);

        JSONStorageProperty<Reminder> property("bad", Default);

        EXPECT_EQ(property.Value(), Default);
        // The unreadable text is left as it was; only the write on the next line replaces it.
        EXPECT_EQ(StoredText("bad"), text);
        property.SetValue({"08:00:00", 1});
        EXPECT_EQ(StoredText("bad"), R"({"ticks":1,"time":"08:00:00"})");
    }
    const auto lines = m_settings.LogLines();
    // One error line per case shows each new property logs its unreadable key exactly once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("ERROR ")
                                    && line.find("#JSONStorageProperty -- The stored value of 'bad' cannot be read")
                                    != std::string::npos;
                            }),
              std::ssize(cases));
}

TEST_F(JSONStoragePropertyTest, StoredValueOfAnotherType_IsReplacedByTheDefault)
{
    // An Int32 setting is not text, so construction treats it as unreadable and overwrites it with
    // the default's JSON.
    m_settings.Local().Insert("list", std::int32_t {3});

    const JSONStorageProperty<std::vector<std::string>> property("list", {"a"});

    EXPECT_EQ(property.Value(), std::vector<std::string> {"a"});
    EXPECT_EQ(StoredText("list"), R"(["a"])");
}

TEST_F(JSONStoragePropertyTest, NoValue_IsStoredAsNullAndReadsAsAbsentNextRun)
{
    JSONStorageProperty<std::optional<Reminder>> property("reminder", std::nullopt);
    // A nullopt default is written as the text "null" at construction.
    EXPECT_EQ(StoredText("reminder"), "null");

    property.SetValue(Reminder {"07:30:00", 5});
    EXPECT_EQ(StoredText("reminder"), R"({"ticks":5,"time":"07:30:00"})");
    property.SetValue(std::nullopt);
    EXPECT_EQ(StoredText("reminder"), "null");
    EXPECT_EQ(property.Value(), std::nullopt);

    // With a non-empty default, "null" counts as absent, so the default replaces it and is stored.
    const JSONStorageProperty<std::optional<Reminder>> next("reminder", Default);
    EXPECT_EQ(next.Value(), Default);
    EXPECT_EQ(StoredText("reminder"), DefaultText);
}

TEST_F(JSONStoragePropertyTest, ValueWithoutJsonText_ThrowsAndChangesNothing)
{
    JSONStorageProperty<Reminder> property("dailyReminder", Default);

    // The time string cannot be dumped as JSON text, so dump throws before anything is stored.
    EXPECT_THROW(property.SetValue({"\xff\xfe", 1}), nlohmann::json::exception);

    EXPECT_EQ(property.Value(), Default);
    // Both the in-memory value and the stored text still hold the default after the throw.
    EXPECT_EQ(StoredText("dailyReminder"), DefaultText);
}

TEST_F(JSONStoragePropertyTest, ConcurrentWrites_LeaveTheObjectAndItsTextInAgreement)
{
    JSONStorageProperty<Reminder> property("dailyReminder", Default);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&property, t] {
            for (int i = 0; i < 25; ++i) {
                property.SetValue({"thread " + std::to_string(t), i});
                // Any value read is one some thread wrote, so time is never empty.
                EXPECT_FALSE(property.Value().time.empty());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    const auto text = StoredText("dailyReminder");
    ASSERT_TRUE(text);
    // Parsing the final stored text must give the same Reminder that Value returns, so the last
    // write updated both together.
    EXPECT_EQ(nlohmann::json::parse(*text).get<Reminder>(), property.Value());
}

} // namespace
