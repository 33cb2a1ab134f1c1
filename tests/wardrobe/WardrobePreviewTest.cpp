/*
 * Tests the add-on preview logic on its own: a Page fake records the add-on it was last given, a
 * Panel fake holds the selected index and counts refreshes, and the page factory counts the pages
 * it builds. The tests cover ordering by position, wrap-around of indexes, a cache of three pages,
 * removing and adding items, and which picture taps launch an address.
 */
#include "FakeWardrobePage.h"

#include "economy/Wardrobe/View/IWardrobeDialogs.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewLogic.h"

#include <gtest/gtest.h>

using namespace WardrobeTest;
using View::WardrobeAddOnPreviewLogic;

namespace {

struct Page : View::IWardrobePreviewPage {
    std::string shows;
    void UpdateView(const std::shared_ptr<View::WardrobeAddOnItem>& item) override { shows = item->Id(); }
    void Activate() override {}
};

struct Panel : View::IWardrobePreviewPanel {
    int selected = 0;
    int refreshes = 0;
    int SelectedIndex() const override { return selected; }
    void SetSelectedIndex(int index) override { selected = index; }
    void Refresh() override { ++refreshes; }
};

class WardrobePreview : public ::testing::Test {
protected:
    // Add-ons "p<position>" listed out of order.
    std::vector<std::shared_ptr<View::WardrobeAddOnItem>> Items(std::initializer_list<int> positions)
    {
        std::vector<std::shared_ptr<View::WardrobeAddOnItem>> items;
        for (int position : positions) {
            auto addOn = std::make_shared<AddOn>();
            addOn->SetId("p" + std::to_string(position));
            addOn->SetPosition(position);
            // Items get a null inventory; no pictures are read here.
            items.push_back(std::make_shared<View::WardrobeAddOnItem>(addOn, nullptr));
        }
        return items;
    }
    // For example "3/3 p3": position text, count text and the current add-on's id.
    std::string Texts() const { return preview.PositionText() + preview.CountText() + " " + preview.CurrentItem()->Id(); }
    std::string Shown(int index)
    {
        // Asks the logic for the page at an index, which may build one; "none" when it returns
        // null.
        auto page = preview.ItemAtIndex(index);
        return page ? static_cast<Page&>(*page).shows : "none";
    }

    Panel panel;
    int created = 0;
    // The factory counts every page it builds so the cache test can see creations.
    WardrobeAddOnPreviewLogic preview{panel, [this] {
                                          ++created;
                                          return std::make_shared<Page>();
                                      }};
};

} // namespace

TEST_F(WardrobePreview, OpensOnTheItemInPositionOrderAndWrapsAround)
{
    // Sorted by position the items are p1, p2, p3; opening on items[0], which is p3, selects index
    // 2 and shows 3/3.
    auto items = Items({3, 1, 2});
    preview.UpdateView(items, items[0]);
    EXPECT_EQ(Texts(), "3/3 p3");
    EXPECT_EQ(panel.selected, 2);
    // Next wraps from the last to p1, previous wraps back to p3, and a null item opens on the
    // first.
    preview.OnNextButtonPressed();
    EXPECT_EQ(Texts(), "1/3 p1");
    preview.OnPrevButtonPressed();
    EXPECT_EQ(Texts(), "3/3 p3");
    preview.UpdateView(items, nullptr);
    EXPECT_EQ(Texts(), "1/3 p1");

    // Swiping right past the last add-on: the panel asks for index 3.
    panel.selected = 3;
    // Index 3 of three items maps back to 0, p1, and the current item stays p1.
    EXPECT_EQ(Shown(3), "p1");
    EXPECT_EQ(Texts(), "1/3 p1");
}

TEST_F(WardrobePreview, KeepsThePagesOfTheLastThreeAddOns)
{
    auto items = Items({1, 2, 3, 4});
    preview.UpdateView(items, nullptr);
    // Four pages are built but three kept, so p1's was dropped; looking up p2 counts as a use, so
    // building p1 again, the fifth page, evicts p3.
    for (int i = 0; i < 4; ++i)
        Shown(i);
    EXPECT_EQ(created, 4);
    EXPECT_FALSE(preview.GetPreviewPageForItem(items[0], false)) << "the first page was dropped";
    EXPECT_TRUE(preview.GetPreviewPageForItem(items[1], false));
    Shown(0);
    EXPECT_EQ(created, 5);
    EXPECT_FALSE(preview.GetPreviewPageForItem(items[2], false)) << "p3 is now the least recently used";
}

TEST_F(WardrobePreview, OneAndTwoAddOns)
{
    // One add-on has no neighbours at -1 or 1; with two, both neighbours are p2 and the same page
    // object; an empty list shows nothing.
    preview.UpdateView(Items({1}), nullptr);
    EXPECT_EQ(Shown(0), "p1");
    EXPECT_EQ(Shown(-1), "none");
    EXPECT_EQ(Shown(1), "none");

    preview.UpdateView(Items({1, 2}), nullptr);
    EXPECT_EQ(Shown(-1), "p2");
    EXPECT_EQ(Shown(1), "p2");
    EXPECT_EQ(preview.ItemAtIndex(-1), preview.ItemAtIndex(1));

    preview.UpdateView({}, nullptr);
    EXPECT_EQ(Shown(0), "none");
}

// Removing keeps the current index (the item moving into it becomes current; past the end,
// the last one); adding keeps the current item.
TEST_F(WardrobePreview, RemovingKeepsTheCurrentIndex_AddingTheCurrentItem)
{
    auto items = Items({1, 2, 3, 4});
    preview.UpdateView(items, items[1]);
    preview.RemoveItemView(items[0]);   // one before the shown one: its successor moves in
    // p3 moved into index 1 and is current.
    EXPECT_EQ(Texts(), "2/3 p3");
    EXPECT_EQ(panel.selected, 1);
    preview.RemoveItemView(items[3]);   // one after it
    EXPECT_EQ(Texts(), "2/2 p3");
    preview.RemoveItemView(items[2]);   // the shown last one
    // Index 1 lies past the end of one item, so the last, p2 at index 0, becomes current.
    EXPECT_EQ(Texts(), "1/1 p2");
    EXPECT_EQ(panel.selected, 0);
    preview.AddItemView(items[0]);
    // p1 sorts before p2, so p2 moves to index 1 while staying current.
    EXPECT_EQ(Texts(), "2/2 p2");
    EXPECT_EQ(panel.selected, 1);
    // Four panel refreshes over the three removals and the addition.
    EXPECT_EQ(panel.refreshes, 4);
}

TEST_F(WardrobePreview, TappingThePictureOpensOnlyWebAddressesWhenOnline)
{
    struct Dialogs : View::IWardrobeDialogs {
        bool internet = true;
        std::vector<std::string> log;
        bool IsInternetAvailable() const override { return internet; }
        bool IsChildMode() const override { return false; }
        void ShowNoInternetDialog(std::function<void()>) override { log.push_back("no internet"); }
        void ShowSystemDialog(std::string, std::vector<std::string>, std::function<void(std::int32_t)>) override {}
        void LaunchUri(const std::string& uri) override { log.push_back(uri); }
        void RunOnUiThread(std::function<void()> action) override { action(); }
    } dialogs;
    auto item = Items({1})[0];
    // Without an address nothing is logged; the https and http addresses are launched, the file
    // address is not, and offline the no internet dialog appears instead.
    WardrobeAddOnPreviewLogic::OnPictureTapped(*item, dialogs);   // no address
    for (const char* url : {"https://example.test/a", "file:///etc/passwd", "http://example.test/b"}) {
        item->AddOn()->SetOnClickUrl(url);
        WardrobeAddOnPreviewLogic::OnPictureTapped(*item, dialogs);
    }
    dialogs.internet = false;
    WardrobeAddOnPreviewLogic::OnPictureTapped(*item, dialogs);
    EXPECT_EQ(dialogs.log, (std::vector<std::string>{"https://example.test/a", "http://example.test/b", "no internet"}));
}
