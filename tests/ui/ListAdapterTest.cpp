/*
 * Tests the list adapter that mirrors a list of strings into a vector of label pointers through a
 * converter. The adapter empties the target vector when it is made and rebuilds it on
 * NotifyDataSetChanged, or at once on each Add, Sort or Clear when NotifyOnChange is set. On a
 * rebuild the converter is offered, for each item, the element now at the same place, and a null
 * result leaves that item out of the shown vector.
 */
#include "Parlora/Veltrix/UI/ListAdapter.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using ::testing::ElementsAre;

struct Label {
    std::string text;
};
using LabelPtr = std::shared_ptr<Label>;

// Counts what it makes and reuses; "skip" shows nothing.
class CountingConverter : public Veltrix::UI::IListAdapterItemConverter<std::string, LabelPtr> {
public:
    // Records the text of the element it is offered, or "-" when none, then returns null for
    // "skip"; otherwise it reuses the offered element, making one only when none is given.
    LabelPtr CreateOrUpdateElement(const std::string& item, LabelPtr existing) override
    {
        Reused.push_back(existing ? existing->text : "-");
        if (item == "skip")
            return nullptr;
        if (!existing) {
            ++Created;
            existing = std::make_shared<Label>();
        }
        existing->text = item;
        return existing;
    }
    int Created = 0;
    std::vector<std::string> Reused;
};

std::vector<std::string> Texts(const std::vector<LabelPtr>& labels)
{
    std::vector<std::string> texts;
    for (const auto& label : labels)
        texts.push_back(label->text);
    return texts;
}

TEST(ListAdapterTest, WaitsForNotifyAndReusesElementsByPlace)
{
    // A stale entry checks that constructing the adapter empties the shown vector.
    std::vector<LabelPtr> shown{std::make_shared<Label>(Label{"stale"})};
    CountingConverter converter;
    Veltrix::UI::ListAdapter<std::string, LabelPtr> adapter(shown, converter);
    EXPECT_TRUE(shown.empty());

    adapter.Add("hat");
    adapter.Add("skip");
    adapter.Add("scarf");
    EXPECT_TRUE(shown.empty()) << "nothing moves without NotifyOnChange";
    adapter.NotifyDataSetChanged();
    EXPECT_THAT(Texts(shown), ElementsAre("hat", "scarf"));
    // Two made, not three: "skip" returned null before a label was created.
    EXPECT_EQ(converter.Created, 2);

    converter.Reused.clear();
    adapter.Remove("hat");
    adapter.NotifyDataSetChanged();
    // After "hat" is removed the items are "skip" and "scarf"; place 0 offers the "hat" label to
    // "skip", which drops it, and place 1 offers the "scarf" label back to "scarf".
    EXPECT_THAT(converter.Reused, ElementsAre("hat", "scarf")) << "the element at each place is offered";
    EXPECT_THAT(Texts(shown), ElementsAre("scarf"));
}

TEST(ListAdapterTest, NotifyOnChangeUpdatesAndSortReorders)
{
    std::vector<LabelPtr> shown;
    CountingConverter converter;
    Veltrix::UI::ListAdapter<std::string, LabelPtr> adapter(shown, converter);
    adapter.NotifyOnChange = true;
    adapter.Add("c");
    adapter.Add("a");
    adapter.Add("b");
    EXPECT_THAT(Texts(shown), ElementsAre("c", "a", "b"));
    const LabelPtr first = shown[0];

    const int created = converter.Created;
    adapter.Sort([](const std::string& x, const std::string& y) { return x < y; });
    EXPECT_THAT(Texts(shown), ElementsAre("a", "b", "c"));
    // The label made for "c" at place 0 ends at place 2 and Created is unchanged, so Sort moves
    // the existing elements with their items.
    EXPECT_EQ(shown[2], first) << "a sort moves the same elements";
    EXPECT_EQ(converter.Created, created);
    EXPECT_EQ(adapter.Count(), 3);

    adapter.Clear();
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace UiTests
