/*
 * Unit-tests the wardrobe row's button logic without any UI, under a virtual clock so hold timings
 * are exact. A fake dialog service records every dialog as text and keeps its close callback, and
 * a recorder set in front of the state manager collects the actions the row fires. Each test feeds
 * WardrobeItemButtonsLogic one item through UpdateView, calls its press handlers and checks the
 * resulting look, dialogs, fired actions and the manager's PreventBackAction flag.
 */
#include "FakeWardrobePage.h"

#include "economy/Wardrobe/View/WardrobeItemButtonsLogic.h"
#include "runtime/clock/VirtualClock.h"

#include <gtest/gtest.h>

using namespace WardrobeTest;
using namespace std::chrono_literals;
using View::ButtonModeType;
using View::WardrobeItemButtonsLogic;

namespace {

// Internet and child mode are switchable per test; the no-internet and system dialogs keep their
// close callbacks so a test decides when and how each is answered.
struct FakeDialogs : View::IWardrobeDialogs {
    bool internet = true;
    bool childMode = false;
    std::vector<std::string> shown;
    std::function<void()> noInternetClosed;
    std::function<void(std::int32_t)> dialogClosed;
    bool IsInternetAvailable() const override { return internet; }
    bool IsChildMode() const override { return childMode; }
    void ShowNoInternetDialog(std::function<void()> closed) override
    {
        shown.push_back("no internet");
        noInternetClosed = std::move(closed);
    }
    void ShowSystemDialog(std::string message, std::vector<std::string> buttons, std::function<void(std::int32_t)> closed) override
    {
        // Appends the button count in brackets, so a one-button hint reads like Hold for 3 s [1]
        // and a two-button sell confirmation like Sell Red hat for 60? [2].
        shown.push_back(message + " [" + std::to_string(buttons.size()) + "]");
        dialogClosed = std::move(closed);
    }
    void LaunchUri(const std::string& uri) override { shown.push_back("launch " + uri); }
    void RunOnUiThread(std::function<void()> action) override { action(); }
};

// Fixed texts that replace the localized ones; the two hold texts keep their {0} and {1}
// placeholders so the tests see how the logic fills them.
WardrobeItemButtonsLogic::Texts TestTexts()
{
    WardrobeItemButtonsLogic::Texts t;
    t.BuyFor = "Buy for";
    t.Pending = "Pending";
    t.Downloading = "Downloading";
    t.Extracting = "Extracting";
    t.Download = "Download";
    t.Update = "Update";
    t.HoldRecycleButton = "Hold for {0} s";
    t.HoldRecycleButtonSell = "Sell {0} for {1}?";
    t.Ok = "OK";
    t.Cancel = "Cancel";
    return t;
}

// A page that only records the actions the row fires.
struct ActionRecorder : UI::State::UiState {
    std::vector<std::string> fired;
    void OnAction(const UI::State::UiAction& action, const std::any&) override { fired.push_back(action.Name); }
};

class WardrobeItemButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual clock becomes current before the row is made, and the recorder is put in
        // front of the state manager with its record cleared so only the row's actions are
        // counted.
        previousClock = Runtime::Clock::SetCurrent(clock);
        machine.FireAction(&recorder, UI::State::WardrobeAction::FORWARD);
        recorder.fired.clear();
        row = std::make_unique<WardrobeItemButtonsLogic>(dialogs, TestTexts());
        row->SetStateManager(&machine);
    }
    void TearDown() override
    {
        // The row goes before the previous clock returns, so it does not outlive the virtual clock
        // it was built under.
        row.reset();
        Runtime::Clock::SetCurrent(previousClock);
    }
    std::shared_ptr<View::WardrobeAddOnItem> Item(AddOnState state, int returnDiscount = 50)
    {
        auto addOn = std::make_shared<AddOn>();
        addOn->SetId("hat");
        addOn->SetDescription("Red hat");
        addOn->SetPrice(120);
        addOn->SetReturnDiscount(returnDiscount);
        addOn->SetState(state);
        addOn->SetInstallProgress(40);
        return std::make_shared<View::WardrobeAddOnItem>(addOn, nullptr);
    }

    std::shared_ptr<Runtime::VirtualClock> clock = std::make_shared<Runtime::VirtualClock>();
    std::shared_ptr<Runtime::Clock> previousClock;
    FakeDialogs dialogs;
    UI::State::UiStateManager machine;
    ActionRecorder recorder;
    std::unique_ptr<WardrobeItemButtonsLogic> row;
};

// Lists, in the fixed order buy, multi, status, progress, on, off, recycle, share, the names of
// the buttons the predicate accepts, joined by single spaces; for a bought but not installed
// add-on in the full row the shown ones give multi recycle.
std::string Names(const View::WardrobeItemButtonsLook& look, bool (*pick)(const View::WardrobeButtonLook&))
{
    std::string text;
    const std::pair<const char*, const View::WardrobeButtonLook*> all[] = {
        {"buy", &look.Buy},         {"multi", &look.Multi},          {"status", &look.Status},   {"progress", &look.Progress},
        {"on", &look.SelectOn},     {"off", &look.SelectOff},        {"recycle", &look.Recycle}, {"share", &look.Share}};
    for (const auto& [name, button] : all)
        if (pick(*button))
            text += (text.empty() ? "" : " ") + std::string(name);
    return text;
}

bool IsShown(const View::WardrobeButtonLook& b) { return b.Shown(); }
bool IsEnabled(const View::WardrobeButtonLook& b) { return b.Enabled; }

} // namespace

// Every add-on state in both layouts, with and without child mode: the mode, what shows
// and what takes presses. Recycle shows only in the full row and never in child mode.
TEST_F(WardrobeItemButtons, StatesLayoutsAndChildMode)
{
    struct Case {
        AddOnState state;
        ButtonModeType mode;
        const char* shownFullRow;   // adult, full row
        const char* enabled;
        const char* text;           // buy, multi or status text
    } cases[] = {
        {AddOnState::NOT_BOUGHT, ButtonModeType::Buy, "buy", "buy", "Buy for 120"},
        {AddOnState::PURCHASE_ERROR, ButtonModeType::Buy, "buy", "buy", "Buy for 120"},
        {AddOnState::PENDING_PURCHASE, ButtonModeType::Pending, "status", "", "Pending"},
        {AddOnState::PENDING_INSTALL, ButtonModeType::Pending, "status", "", "Pending"},
        {AddOnState::BOUGHT_NOT_INSTALLED, ButtonModeType::Download, "multi recycle", "multi recycle share", "Download"},
        {AddOnState::INSTALL_ERROR, ButtonModeType::Download, "multi recycle", "multi recycle share", "Download"},
        {AddOnState::TO_UPDATE, ButtonModeType::Update, "multi recycle", "multi recycle share", "Update"},
        {AddOnState::DOWNLOADING, ButtonModeType::Downloading, "status progress", "", "Downloading"},
        {AddOnState::EXTRACTING, ButtonModeType::Extracting, "status progress", "", "Extracting"},
        {AddOnState::READY, ButtonModeType::SelectOff, "off recycle", "on off recycle share", ""},
        {AddOnState::ENABLED, ButtonModeType::SelectOn, "on recycle", "on off recycle share", ""},
    };
    // Eleven states, two layouts and two child settings give 44 cases, each traced with the state
    // number, layout and child mode.
    for (const auto& c : cases) {
        for (bool onOffOnly : {false, true}) {
            for (bool child : {false, true}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + (onOffOnly ? " on/off only" : " full") +
                             (child ? " child" : ""));
                dialogs.childMode = child;
                row->SetShowOnOffButtonOnly(onOffOnly);
                row->UpdateView(Item(c.state));
                const auto& look = row->Look();
                EXPECT_EQ(row->ButtonMode(), c.mode);
                EXPECT_EQ(look.LayoutMode, onOffOnly ? 0 : 1);
                std::string expected = c.shownFullRow;
                // The table lists full-row adult buttons and recycle is always last there, so
                // erasing from " recycle" to the end drops it for the on/off-only layout or child
                // mode, turning off recycle into off.
                if (onOffOnly || child) {
                    const auto at = expected.find(" recycle");
                    if (at != std::string::npos)
                        expected.erase(at);
                }
                EXPECT_EQ(Names(look, IsShown), expected);
                // Share never appears among the shown buttons but is expected enabled alongside
                // recycle.
                EXPECT_EQ(Names(look, IsEnabled), c.enabled);
                // Buy mode reads the buy text, other modes the multi text or else the status text,
                // and select modes with neither compare as empty.
                const std::string text = c.mode == ButtonModeType::Buy ? look.BuyText
                                         : look.Multi.Visible           ? look.MultiText
                                         : look.Status.Visible          ? look.StatusText
                                                                        : "";
                EXPECT_EQ(text, c.text);
                if (look.Progress.Visible) {
                    // The add-on's install progress of 40 appears as 0.4.
                    EXPECT_DOUBLE_EQ(look.ProgressValue, 0.4);
                }
            }
        }
    }
}

TEST_F(WardrobeItemButtons, NoRecycleForAFreeReturnOrAConsumableAndNoRowForACategory)
{
    // A return discount of 0 removes recycle from a ready add-on; so does the drinks category,
    // which the test registers both in the category map and in the add-on's category list.
    row->UpdateView(Item(AddOnState::READY, 0));
    EXPECT_FALSE(row->Look().Recycle.Shown());

    auto drink = Item(AddOnState::READY);
    auto drinks = std::make_shared<AddOnCategory>();
    drinks->Id = AddOnCategory::DRINKS_CATEGORY_ID;
    (*drink->AddOn()->CategoryMap())[drinks->Id] = drinks;
    (*drink->AddOn()->Categories()).push_back(drinks->Id);
    row->UpdateView(drink);
    EXPECT_FALSE(row->Look().Recycle.Shown());

    // A category item instead of an add-on item hides the whole row.
    row->UpdateView(std::make_shared<View::WardrobeCategoryItem>(drinks, nullptr));
    EXPECT_FALSE(row->Look().RowVisible);
}

TEST_F(WardrobeItemButtons, PressesFireTheirActions)
{
    row->UpdateView(Item(AddOnState::NOT_BOUGHT));
    row->OnBuyButtonPressed();
    row->UpdateView(Item(AddOnState::READY));
    row->OnSelectOnButtonPressed();   // the worn button takes off
    row->OnSelectOffButtonPressed();  // both are disabled by a press until the next update
    row->UpdateView(Item(AddOnState::TO_UPDATE));
    row->OnMultiButtonPressed();
    row->OnMultiButtonPressed();      // enabled again after an update press
    row->UpdateView(Item(AddOnState::BOUGHT_NOT_INSTALLED));
    row->OnMultiButtonPressed();
    row->OnMultiButtonPressed();      // stays disabled until the add-on changes
    row->Deactivate();
    row->UpdateView(Item(AddOnState::NOT_BOUGHT));
    row->OnBuyButtonPressed();        // the row is disabled
    // Five actions: buy, one unequip for the two select presses, two updates and one install; the
    // press after Deactivate adds none.
    EXPECT_EQ(recorder.fired,
              (std::vector<std::string>{"BUY_ADDON", "UNEQUIP_ADDON", "UPDATE_ADDON", "UPDATE_ADDON", "INSTALL_ADDON"}));
}

TEST_F(WardrobeItemButtons, DownloadWithoutInternetShowsTheDialogAndBlocksBack)
{
    dialogs.internet = false;
    row->UpdateView(Item(AddOnState::INSTALL_ERROR));
    // Without internet the multi press shows only the no-internet dialog; back is blocked and the
    // multi button disabled until its close callback runs.
    row->OnMultiButtonPressed();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"no internet"});
    EXPECT_TRUE(recorder.fired.empty());
    EXPECT_TRUE(machine.PreventBackAction);
    EXPECT_FALSE(row->Look().Multi.Enabled);
    dialogs.noInternetClosed();
    EXPECT_FALSE(machine.PreventBackAction);
    EXPECT_TRUE(row->Look().Multi.Enabled);
}

// Hold times in virtual time: released at 2.9 s explains the hold; 3 s asks to sell.
TEST_F(WardrobeItemButtons, RecycleNeedsAThreeSecondHoldAndAConfirmation)
{
    row->UpdateView(Item(AddOnState::READY));
    row->OnRecycleButtonPressed();
    // 2.9 s is under the hold, so release explains it with the one-button hint whose {0} became 3.
    clock->Advance(2900ms);
    row->OnRecycleButtonReleased();
    ASSERT_EQ(dialogs.shown, std::vector<std::string>{"Hold for 3 s [1]"});
    EXPECT_TRUE(machine.PreventBackAction);
    dialogs.dialogClosed(0);
    EXPECT_FALSE(machine.PreventBackAction);
    clock->Advance(1s);   // the stopped timer never fires
    EXPECT_EQ(dialogs.shown.size(), 1u);

    row->OnRecycleButtonPressed();
    clock->Advance(3000ms);
    // At 3 s the confirmation appears before release: the 120 price with a return discount of 50
    // is offered back as 60, with two buttons.
    ASSERT_EQ(dialogs.shown.back(), "Sell Red hat for 60? [2]");
    row->OnRecycleButtonReleased();   // the hold is over: no hint
    EXPECT_EQ(dialogs.shown.size(), 2u);
    dialogs.dialogClosed(1);          // Cancel keeps the add-on
    EXPECT_TRUE(recorder.fired.empty());

    row->OnRecycleButtonPressed();
    clock->Advance(3000ms);
    // Button 0 confirms, so this hold fires the only recycle action.
    dialogs.dialogClosed(0);
    EXPECT_EQ(recorder.fired, std::vector<std::string>{"RECYCLE_ADDON"});

    row->OnRecycleButtonPressed();
    row->OnRecycleButtonPointerCanceledLostExited();
    // Cancelling the pointer stops the hold, so neither 5 s nor the later release adds to the hint
    // and the two confirmations.
    clock->Advance(5s);
    row->OnRecycleButtonReleased();
    EXPECT_EQ(dialogs.shown.size(), 3u) << "a cancelled hold neither sells nor explains";
}
