/*
 * Renders four wardrobe item button rows as real Qt Quick items under one panel, saves a
 * screenshot of the wide layout, then drives them with pointer input. Each row is a
 * WardrobeItemButtonsControl fed a one-add-on item in a different state, wired to a fake dialog
 * service and to a state manager whose front state records the fired actions. The test clicks the
 * buy row and holds the worn row's recycle button, answering the dialog through the callback the
 * fake kept.
 */
#include "FakeWardrobePage.h"

#include "economy/Wardrobe/View/WardrobeItemButtonsControl.h"
#include "runtime/globalization/ResourceMap.h"
#include "tests/support/UiTestFixture.h"

#include <QQuickItem>

using namespace WardrobeTest;
using namespace std::chrono_literals;
using View::WardrobeItemButtonsControl;

namespace {

// Reports internet as available and child mode as off, runs UI-thread work at once, and keeps only
// the last dialog's close callback so the test can answer it by button index.
struct ControlDialogs : View::IWardrobeDialogs {
    std::vector<std::string> shown;
    std::function<void(std::int32_t)> closed;
    bool IsInternetAvailable() const override { return true; }
    bool IsChildMode() const override { return false; }
    void ShowNoInternetDialog(std::function<void()>) override { shown.push_back("no internet"); }
    void ShowSystemDialog(std::string message, std::vector<std::string>, std::function<void(std::int32_t)> c) override
    {
        shown.push_back(message);
        closed = std::move(c);
    }
    void LaunchUri(const std::string&) override {}
    void RunOnUiThread(std::function<void()> action) override { action(); }
};

struct Recorder : UI::State::UiState {
    std::vector<std::string> fired;
    void OnAction(const UI::State::UiAction& action, const std::any&) override { fired.push_back(action.Name); }
};

// Every row shows the same add-on, id hat priced at 120 with a return discount of 50 and 40
// install progress; only its state differs.
std::shared_ptr<View::WardrobeAddOnItem> Item(AddOnState state)
{
    auto addOn = std::make_shared<AddOn>();
    addOn->SetId("hat");
    addOn->SetDescription("Red hat");
    addOn->SetPrice(120);
    addOn->SetReturnDiscount(50);
    addOn->SetState(state);
    addOn->SetInstallProgress(40);
    return std::make_shared<View::WardrobeAddOnItem>(addOn, nullptr);
}

class WardrobeItemButtonsControlTest : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(MIMBLET_SOURCE_STRINGS));
    }
    void TearDown() override
    {
        // Rows are dropped first, while the resource map set in SetUp is still current.
        rows.clear();
        Runtime::ResourceMap::SetCurrent(nullptr);
        UiTestFixture::TearDown();
    }
    std::shared_ptr<WardrobeItemButtonsControl> Row(AddOnState state, double y)
    {
        auto row = std::make_shared<WardrobeItemButtonsControl>(dialogs);
        row->Logic().SetStateManager(&machine);
        row->Logic().SetDarkTheme(true);
        row->UpdateView(Item(state));
        row->setParentItem(panel.get());
        row->setX(20);
        row->setY(y);
        // At x 20 and width 627 a row ends at 647, leaving 20 on each side of the 667-wide view;
        // four 72-high rows at y 20 to 320 end at 392, inside its 440 height.
        row->setWidth(627);
        row->setHeight(72);
        rows.push_back(row);
        return row;
    }

    ControlDialogs dialogs;
    UI::State::UiStateManager machine;
    Recorder recorder;
    std::shared_ptr<QQuickItem> panel = std::make_shared<QQuickItem>();
    std::vector<std::shared_ptr<WardrobeItemButtonsControl>> rows;
};

} // namespace

// The full row at the wide layout's item width: buy, download, progress and worn.
TEST_F(WardrobeItemButtonsControlTest, ShowsTheStatesAndTakesPresses)
{
    Resize(667, 440);
    // Puts the recorder in front of the state manager so the rows' actions reach it, then clears
    // its record so the expectations start empty.
    machine.FireAction(&recorder, UI::State::WardrobeAction::FORWARD);
    recorder.fired.clear();
    auto buy = Row(AddOnState::NOT_BOUGHT, 20);
    Row(AddOnState::BOUGHT_NOT_INSTALLED, 120);
    Row(AddOnState::DOWNLOADING, 220);
    auto worn = Row(AddOnState::ENABLED, 320);
    Show(panel);
    Advance(50ms);
    SaveScreenshot("wardrobe_item_buttons_wide");

    const auto* buyButton = buy->GetElement<QQuickItem>("buyButton");
    Click(buyButton, {buyButton->width() / 2, buyButton->height() / 2});
    EXPECT_EQ(recorder.fired, std::vector<std::string>{"BUY_ADDON"});

    const auto* recycle = worn->GetElement<QQuickItem>("recycleButton");
    Press(recycle, {36, 36});
    // A 3 s hold brings up exactly one dialog before release; answering it with button 0 then
    // fires RECYCLE_ADDON after the earlier BUY_ADDON.
    Advance(3000ms);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    Release(recycle, {36, 36});
    dialogs.closed(0);
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{"BUY_ADDON", "RECYCLE_ADDON"}));
}
