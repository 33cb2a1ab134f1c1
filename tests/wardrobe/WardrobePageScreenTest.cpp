/*
 * Drives the real wardrobe views on a 1280 by 800 panel over a fake catalogue whose pictures are
 * written to disk under a temporary app data folder. SetUp points the global storage root, store
 * inventory height and resource map at test values, and TearDown releases the page and screens
 * before resetting those globals. Open builds the catalogue, writes each add-on's icon and preview
 * picture where the inventory would look for them, then creates the screens and the view helper
 * and hands the helper's state manager to the screens. The first test clicks through listing,
 * preview and buying while saving screenshots; the second checks that picture names leading out of
 * the image cache leave the image sources empty.
 */
#include "DiscPicture.h"
#include "FakeWardrobePage.h"

#include "economy/Wardrobe/View/WardrobeAddOnItem.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewPageView.h"
#include "economy/Wardrobe/View/WardrobeAddOnPreviewView.h"
#include "economy/Wardrobe/View/WardrobeCategoryItem.h"
#include "economy/Wardrobe/View/WardrobeItemButtonsControl.h"
#include "economy/Wardrobe/View/WardrobeItemView.h"
#include "economy/Wardrobe/View/WardrobeScreens.h"
#include "economy/Wardrobe/View/WardrobeViewHelper.h"
#include "economy/Wardrobe/View/WardrobeXlargeMainView.h"
#include "economy/Addons/StoreInventory.h"
#include "runtime/globalization/ResourceMap.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/support/UiTestFixture.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>

#include <filesystem>

using namespace WardrobeTest;
using namespace std::chrono_literals;
using View::WardrobeViewHelper;

namespace {

// Dialog fake for screen tests: online, not in child mode, every dialog a no-op, and UI-thread
// actions run inline so a click has taken effect before the next assertion.
struct SilentDialogs : View::IWardrobeDialogs {
    bool IsInternetAvailable() const override { return true; }
    bool IsChildMode() const override { return false; }
    void ShowNoInternetDialog(std::function<void()>) override {}
    void ShowSystemDialog(std::string, std::vector<std::string>, std::function<void(std::int32_t)>) override {}
    void LaunchUri(const std::string&) override {}
    void RunOnUiThread(std::function<void()> action) override { action(); }
};

class WardrobePageScreen : public TestSupport::UiTestFixture {
protected:
    void SetUp() override
    {
        UiTestFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The app data folder lives inside the temporary directory, so every picture WritePicture
        // stores lands there and is removed with it; the ASSERT stops SetUp before an invalid
        // directory could be used.
        Runtime::StorageRoots::SetAppDataFolder(folder.filePath("data").toStdString());
        Addons::StoreInventory::Instance().SetHeight(960);
        Runtime::ResourceMap::SetCurrent(std::make_shared<Runtime::ResourceMap>(MIMBLET_SOURCE_STRINGS));
    }
    void TearDown() override
    {
        // The page and screens are released first, while the resource map, inventory height and
        // storage root they were built on are still set; the globals are then reset in the reverse
        // order of SetUp.
        page.reset();
        screens.reset();
        Runtime::ResourceMap::SetCurrent(nullptr);
        Addons::StoreInventory::Instance().SetHeight(0);
        Runtime::StorageRoots::SetAppDataFolder({});
        UiTestFixture::TearDown();
    }
    // The catalogue: hats (three, the beanie owned), shoes (a worn scarf) and my items.
    void Open()
    {
        // My items is not added here but read from data.categories below, so the fake page
        // supplies it; with hats and shoes the wide page lists three categories.
        data.AddCategory("hats", "Hats", 1);
        data.AddCategory("shoes", "Shoes", 2);
        // The scarf is ENABLED (worn) and the beanie READY (owned), so my items holds these two,
        // which the wide test expects as two add-on views on opening.
        data.AddAddOn("scarf", "shoes", 40, AddOnState::ENABLED)->SetDescription("Striped scarf");
        data.AddAddOn("cap", "hats", 120)->SetDescription("Baseball cap");
        data.AddAddOn("tophat", "hats", 300)->SetDescription("Top hat");
        data.AddAddOn("beanie", "hats", 80, AddOnState::READY)->SetDescription("Beanie");
        // Positions fix the hats' listed order as cap, top hat, beanie; the cap's position 1 is
        // what the preview later shows as 1/3.
        data.addOns["cap"]->SetPosition(1);
        data.addOns["tophat"]->SetPosition(2);
        data.addOns["beanie"]->SetPosition(3);
        const QColor colours[] = {QColor("#e4572e"), QColor("#29335c"), QColor("#f3a712"), QColor("#669bbc")};
        int next = 0;
        // Every add-on gets the same discount and picture names; the colour index wraps with % 4,
        // so it stays inside the array whatever the number of add-ons.
        for (auto& [id, addOn] : data.addOns) {
            addOn->SetReturnDiscount(50);
            addOn->SetIconFolder("icons");
            addOn->SetIconUrl("png");
            addOn->SetPreviewFolder("previews");
            addOn->SetPreviewOnUrl("on.png");
            // Pictures as the image downloader stores them.
            const auto& inventory = Addons::StoreInventory::Instance();
            const QColor colour = colours[next++ % 4];
            // A 96 pixel icon and a 480 pixel preview, each a disc marked with the first letter of
            // the description, at the paths the inventory computes for this add-on.
            WritePicture(inventory.GetIconFilepath(*addOn), 96, colour, addOn->Description());
            WritePicture(inventory.GetPreviewOnFilepath(*addOn), 480, colour, addOn->Description());
        }
        // 150 coins cover the 120 coin cap, leaving 30 after the wide test's purchase, but not the
        // 300 coin top hat.
        shop.balance = 150;
        shop.myItems = data.categories["myitems"];

        // Window and panel get the same size, and the panel is shown before the screens are built
        // on it.
        Resize(1280, 800);
        panel->setWidth(1280);
        panel->setHeight(800);
        Show(panel);
        screens = std::make_unique<View::WardrobeScreens>(panel.get(), dialogs);
        // The lambdas read data when called, so later additions are seen; they capture this, and
        // page is declared after data and released first in TearDown, so data outlives them.
        WardrobeViewHelper::Catalogue catalogue{[this] { return data.addOns; }, [this] { return data.categories; },
                                                &Addons::StoreInventory::Instance()};
        page = std::make_unique<WardrobeViewHelper>(true, shop, dialogs, *screens, catalogue);
        // The helper is built on the screens, so the screens can get its state manager only
        // afterwards.
        screens->SetStateManager(&page->StateManager());
        // Show must succeed; the 600 ms that follow pass the half second in which the page drops
        // input, so the test's first click counts.
        ASSERT_TRUE(page->Show());
        Advance(600ms);
    }

    // A picture where the image downloader stores it.
    static void WritePicture(const std::string& relativePath, int size, QColor colour, const std::string& name)
    {
        // The inventory's relative path is joined to the local storage folder; its parent folders
        // are created because a fresh temporary directory has none of them.
        const auto path = Runtime::StorageRoots::LocalFolder() / relativePath;
        std::filesystem::create_directories(path.parent_path());
        // ASSERT_TRUE in a void helper ends only this helper on failure; the calling test keeps
        // running.
        const QImage image = DiscPicture(size, colour, QString::fromStdString(name.substr(0, 1)));
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    }

    // Declared first, so the temporary directory is destroyed last, after everything that wrote
    // into it.
    QTemporaryDir folder;
    FakeWardrobePage data{true};   // only its catalogue is used
    Log log;
    FakeShop shop{log};
    SilentDialogs dialogs;
    // The screens receive the panel's raw pointer; the shared pointer keeps the panel alive until
    // after screens is reset in TearDown.
    std::shared_ptr<QQuickItem> panel = std::make_shared<QQuickItem>();
    std::unique_ptr<View::WardrobeScreens> screens;
    std::unique_ptr<WardrobeViewHelper> page;
};

} // namespace

// The wide page opens on my items; choosing hats lists them; an add-on opens the preview,
// whose buy button buys it.
TEST_F(WardrobePageScreen, WidePageListsPreviewsAndBuys)
{
    Open();
    auto& main = *screens->XLargeMainView();
    EXPECT_EQ(screens->CurrentView(), &main);
    // The wide page opens on my items because it holds owned add-ons.
    EXPECT_EQ(page->SelectedCategory()->Id(), "myitems");
    ASSERT_EQ(main.CategoriesView().ItemViews().size(), 3u);
    ASSERT_EQ(main.AddOnsView().ItemViews().size(), 2u);

    SaveScreenshot("wardrobe_wide_open");
    // Index 1 is hats, following my items at index 0.
    const auto hats = main.CategoriesView().ItemViews()[1];
    EXPECT_EQ(hats->Text(), "Hats");
    Click(hats.get(), {200, 30});
    // Lays out the newly listed views so their sizes are set before they are read and clicked.
    UpdateLayout();
    ASSERT_EQ(main.AddOnsView().ItemViews().size(), 3u);
    // The three hats in position order, so the cap comes first.
    EXPECT_EQ(main.AddOnsView().ItemViews()[0]->Text(), "Baseball cap");
    Advance(100ms);
    SaveScreenshot("wardrobe_wide_page");

    // A press that moves 11 pixels does not open the add-on.
    const auto cap = main.AddOnsView().ItemViews()[0];
    Press(cap.get(), {200, 30});
    MoveTo(cap.get(), {211, 30});
    Release(cap.get(), {211, 30});
    EXPECT_EQ(screens->CurrentView(), &main);

    // A click without movement opens the cap; 600 ms let the change to the preview finish.
    Click(cap.get(), {200, 30});
    Advance(600ms);
    ASSERT_EQ(screens->CurrentView(), screens->PreviewView());
    auto& preview = *screens->PreviewView();
    // Position text "1" and count text "/3": the cap is first of the three hats.
    EXPECT_EQ(preview.Logic().PositionText() + preview.Logic().CountText(), "1/3");
    UpdateLayout();
    Advance(100ms);
    SaveScreenshot("wardrobe_preview");

    auto shown = std::dynamic_pointer_cast<View::WardrobeAddOnPreviewPageView>(
        preview.Logic().GetPreviewPageForItem(preview.Logic().CurrentItem(), false));
    ASSERT_TRUE(shown);
    const auto* buy = shown->Buttons().GetElement<QQuickItem>("buyButton");
    // Empties the log so only the buy click's entries are compared.
    log.Take();
    Click(buy, {buy->width() / 2, buy->height() / 2});
    EXPECT_EQ(log.Take(), "Buy cap; Install cap");
    // 150 minus the cap's 120 leaves 30.
    EXPECT_EQ(shop.balance, 30);
}

// Names from the grid go into the pictures' paths: those that would lead out of the image
// cache show the default look, even with a picture where they point.
TEST_F(WardrobePageScreen, PicturesAreOnlyReadFromTheImageCache)
{
    // This test does not call Open; the storage root and inventory height come from SetUp alone.
    auto& inventory = Addons::StoreInventory::Instance();
    const struct {
        const char* id;
        const char* folder;
        bool shown;
    } cases[] = {{"hat", "icons", true}, {"../../../outside", "icons", false}, {"sneaky", "../..", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The case's id names both a category and an add-on in it, and the case's folder is used
        // for all three picture folders.
        auto category = data.AddCategory(c.id, "Category", 1);
        category->Folder = c.folder;
        category->IconUrl = "png";
        auto addOn = data.AddAddOn(c.id, c.id, 10);
        addOn->SetIconFolder(c.folder);
        addOn->SetIconUrl("png");
        addOn->SetPreviewFolder(c.folder);
        addOn->SetPreviewOnUrl("png");
        // Pictures are written wherever the computed paths point, even outside the cache, so an
        // empty source means the path was refused, not that the file was missing.
        WritePicture(inventory.GetCategoryIconFilepath(*category), 96, Qt::red, "C");
        WritePicture(inventory.GetIconFilepath(*addOn), 96, Qt::red, "I");
        WritePicture(inventory.GetPreviewOnFilepath(*addOn), 96, Qt::red, "P");

        View::WardrobeItemView categoryView(412.5, true, dialogs);
        categoryView.UpdateView(std::make_shared<View::WardrobeCategoryItem>(category, &inventory), false);
        View::WardrobeItemView addOnView(667.5, true, dialogs);
        auto addOnItem = std::make_shared<View::WardrobeAddOnItem>(addOn, &inventory);
        addOnView.UpdateView(addOnItem, false);
        View::WardrobeAddOnPreviewPageView preview(dialogs);
        preview.UpdateView(addOnItem);

        // Reads an element's source property as a URL; an empty URL is the default look.
        const auto source = [](const Runtime::Xaml::UserControl& view, const char* name) {
            return view.GetElement<QQuickItem>(name)->property("source").toUrl();
        };
        // For the hat all three sources are set; for each escaping case all three are empty.
        EXPECT_EQ(!source(categoryView, "iconImage").isEmpty(), c.shown);
        EXPECT_EQ(!source(addOnView, "iconImage").isEmpty(), c.shown);
        EXPECT_EQ(!source(preview, "backgroundImage").isEmpty(), c.shown);
    }
}
