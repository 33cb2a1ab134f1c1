// The framework's full-screen views in the app's own theme, whose full-screen picture is
// light: every text and icon must stand out from what is drawn right behind it (saved as
// pictures when MIMBLET_SCREENSHOT_DIR is set).

#include "AppTestFixture.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/BuyIapControl.h"
#include "Parlora/Veltrix/XAML/InfiniteProgressControl.h"
#include "Parlora/Veltrix/XAML/IPageWebView.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "Parlora/Veltrix/XAML/WebPage.h"
#include "economy/Iap/IBuyIapLogicFactory.h"
#include "game/MainPage.h"
#include "recording/Sharing/FolderDialogPicker.h"
#include "runtime/xaml/Element.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/DesktopVideosFolder.h"
#include "tests/support/Legibility.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace AppTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using TestSupport::Contrast;
using TestSupport::StandOut;

// Returns no view logic for any pack, so the purchase screen has no offers to list, and the fixed
// balance gives the header some text to measure.
class NoOffers : public Veltrix::Parlora::Iap::IBuyIapLogicFactory {
public:
    std::int32_t Balance() const override { return 1234; }
    std::shared_ptr<Veltrix::Parlora::Iap::IBuyIapViewLogic> CreateBuyIapViewLogicInstance(Veltrix::Parlora::Iap::IBuyIapControl&) override
    {
        return nullptr;
    }
};

// Each test starts from the app's theme, applied in SetUp, and TearDown clears the theme's values
// so later tests in the run see the default theme again.
class ThemedScreensLegibilityTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Veltrix::Mimblet::MainPage::ApplyTheme();
    }
    void TearDown() override
    {
        Veltrix::UI::Themes::UITheme::Values() = {};
        AppTest::TearDown();
    }

    // Each named element is drawn, inside the window, and stands out by the ratio given.
    void ExpectLegible(const QQuickItem& screen, const std::string& shot, const std::map<std::string, double>& minimumRatios)
    {
        // Lets the view settle for 300 ms before the single grab in which every named element
        // below is measured.
        Advance(300ms);
        const QImage picture = Grab();
        SaveScreenshot(shot);
        for (const auto& [name, minimum] : minimumRatios) {
            SCOPED_TRACE(shot + " " + name);
            const auto* element = screen.findChild<QQuickItem*>(QString::fromStdString(name));
            ASSERT_NE(element, nullptr);
            ASSERT_EQ(Element::GetVisibility(element), Visibility::Visible);
            // Only the part of the element inside the grabbed window is measured, so an element
            // laid out wholly off-window gives an empty area and fails instead of passing on no
            // pixels.
            const QRect area = element->mapRectToScene(element->boundingRect()).toRect().intersected(picture.rect());
            ASSERT_FALSE(area.isEmpty());
            EXPECT_GE(StandOut(picture, area), minimum);
        }
    }

    // The view's bar is drawn within its own box and the panel, clear of the text above
    // it, and along the middle of its window its filled part (left) differs from the
    // unfilled part (right) over the reported fraction of the width.
    void ExpectBarShows(const QQuickItem& view, double progress)
    {
        SCOPED_TRACE(progress);
        const QImage picture = Grab();
        const auto sceneRect = [&view](const char* name) {
            const auto* element = view.findChild<QQuickItem*>(name);
            return element ? element->mapRectToScene(element->boundingRect()).toRect() : QRect();
        };
        const QRect window = sceneRect("ProgressElement");
        ASSERT_FALSE(window.isEmpty());
        EXPECT_TRUE(sceneRect("ProgressBarElement").contains(window));
        EXPECT_TRUE(sceneRect("Body").contains(sceneRect("ProgressBarElement")));
        EXPECT_FALSE(sceneRect("ProgressTextElement").intersects(window));

        // Both samples lie 10% in from the window's ends, so a reported fraction must be above 0.1
        // and below 0.9 for them to land in the filled and unfilled parts; the calls here use 0.25
        // and 0.5.
        const int y = window.center().y();
        const QRgb filled = picture.pixel(window.left() + window.width() / 10, y);
        const QRgb unfilled = picture.pixel(window.right() - window.width() / 10, y);
        ASSERT_GE(Contrast(filled, unfilled), 3.0);
        int edge = window.left() + window.width() / 10;
        // Walks right from the filled sample to the first pixel that is closer in contrast to the
        // unfilled colour than to the filled one. For example, a window with left 50 and width 200
        // at progress 0.5 starts at x 70 and stops near x 150, giving (150 - 50) / 200 = 0.5, and
        // the 0.05 tolerance allows 10 pixels either way.
        while (edge < window.right() && Contrast(picture.pixel(edge, y), filled) < Contrast(picture.pixel(edge, y), unfilled))
            ++edge;
        EXPECT_NEAR(double(edge - window.left()) / window.width(), progress, 0.05);
    }
};

// Texts at the usual 4.5 to 1 of body text, pictures at 3 to 1.
TEST_F(ThemedScreensLegibilityTest, ProgressViewWhileConvertingAndOnceSaved)
{
    // Three window sizes, narrowest first, with a fresh view each pass; the view is removed at the
    // end of the pass so it is not drawn under the next size's view.
    for (const auto& [width, height, size] : {std::tuple{310, 500, "narrowest"}, std::tuple{400, 700, "phone"}, std::tuple{1024, 768, "desktop"}}) {
        Resize(width, height);
        auto view = std::make_shared<Veltrix::XAML::ProgressView>();
        // Keeps the view on screen after Report(1.0) so its completion text can be measured.
        view->SetHideOnComplete(false);
        view->SetProgressText("Converting video...");
        view->SetCompleteText("Video saved in ~/Videos/Parlora.");
        Veltrix::UI::Themes::UITheme::AssignImageSource(view->findChild<QQuickItem*>("IconElement"),
                                                        "ms-appx:///Parlora/Images/recorder_menu_button_icon_photos.png");
        Element::SetVisibility(view.get(), Visibility::Visible);
        Show(view);
        view->Report(0.25);
        // ExpectBarShows grabs without waiting, so time passes here first; at 0.5, ExpectLegible's
        // own wait runs before the bar check.
        Advance(300ms);
        ExpectBarShows(*view, 0.25);
        view->Report(0.5);
        ExpectLegible(*view, std::string("themed_progress_converting_") + size, {{"ProgressTextElement", 4.5}, {"IconElement", 3.0}});
        ExpectBarShows(*view, 0.5);
        view->Report(1.0);
        ExpectLegible(*view, std::string("themed_progress_saved_") + size, {{"CompleteTextElement", 4.5}, {"IconElement", 3.0}});
        // The longest notice, its folder one long word.
        view->SetCompleteText("The video couldn't be saved: the disk holding ~/.local/share/mimblet/LocalState is full. "
                              "Free some space there, then try again.");
        ExpectLegible(*view, std::string("themed_progress_no_room_") + size, {{"CompleteTextElement", 4.5}});
        Element::RemoveFromParent(view.get());
    }
}

// The app's own folder dialog: the row the user highlights in its list (here the first
// subfolder) reads at 4.5 to 1 against its background.
TEST_F(ThemedScreensLegibilityTest, AppsOwnFolderDialog_HighlightedRow)
{
    Resize(400, 700);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"Pictures", "Videos"})
        ASSERT_TRUE(QDir(folder.path()).mkdir(name));
    // The list is then expected to hold exactly the two subfolders made above.
    const TestSupport::DesktopVideosFolder videos(folder.path().toStdString());
    Veltrix::Sharing::FolderDialogPicker picker;
    auto pick = picker.PickFolder("Save a copy", "Save here");
    QObject* dialog = picker.Dialog();
    ASSERT_TRUE(dialog);
    auto* list = NativeWindow().findChild<QQuickItem*>("folderDialogListView");
    ASSERT_TRUE(list);
    // The list fills in after the dialog appears, so the loop is pumped for up to 5 s until both
    // rows exist.
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return list->property("count").toInt() == 2; }, std::chrono::seconds(5)));
    Advance(300ms);
    QQuickItem* first = nullptr;
    // itemAtIndex is a method of the QML list, reached by name through the meta-object system; a
    // row that has not been created yet gives null.
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
    ASSERT_TRUE(first);
    Click(first, {first->width() / 2, first->height() / 2});
    // Clicking the middle of the first row selects it, and that row is expected to be Pictures.
    ASSERT_TRUE(dialog->property("selectedFolder").toUrl().toLocalFile().endsWith("/Pictures"));
    Advance(300ms);
    const QImage picture = Grab();
    SaveScreenshot("themed_folder_dialog");

    auto* row = list->property("currentItem").value<QQuickItem*>();
    ASSERT_TRUE(row);
    const QRect area = row->mapRectToScene(row->boundingRect()).toRect().intersected(picture.rect());
    ASSERT_FALSE(area.isEmpty());
    EXPECT_GE(StandOut(picture, area), 4.5);
    // Cancelling answers the pending pick, which is expected to give no folder.
    picker.Cancel();
    EXPECT_FALSE(RuntimeTests::Await(pick));
}

TEST_F(ThemedScreensLegibilityTest, BusyIndicatorRing)
{
    Resize(400, 700);
    auto busy = std::make_shared<Veltrix::XAML::InfiniteProgressControl>();
    Element::SetVisibility(busy.get(), Visibility::Visible);
    Show(busy);
    ExpectLegible(*busy, "themed_busy_indicator", {{"Ring", 3.0}});
}

TEST_F(ThemedScreensLegibilityTest, PackPurchaseHeaderAndNoOffersNotice)
{
    Resize(400, 700);
    NoOffers offers;
    auto screen = std::make_shared<Veltrix::XAML::BuyIapControl>("wardrobe", offers);
    // With no offers, the no-items notice is turned on so it is checked together with the header.
    screen->SetShowNoItemsMessage(true);
    Show(screen);
    ExpectLegible(*screen, "themed_pack_purchase", {{"HeaderStatus", 4.5}, {"NoItemsMessage", 4.5}});
}

TEST_F(ThemedScreensLegibilityTest, WebPageTitleAndNoConnectionNotice)
{
    Resize(400, 700);
    // The page has no web view and its no-connection warning is expected to be visible; its
    // opacity is set to 1 so its texts are measured fully drawn.
    auto page = std::make_shared<Veltrix::XAML::WebPage>(std::unique_ptr<Veltrix::XAML::IPageWebView>());
    page->setOpacity(1);
    page->SetTitle("Website");
    Show(page);
    ExpectLegible(*page, "themed_web_page", {{"TitleElement", 4.5}, {"WarningElement", 4.5}});
}

} // namespace
} // namespace AppTests
