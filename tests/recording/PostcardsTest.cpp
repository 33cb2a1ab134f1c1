// The postcard pages and their pager: font fitting (with a measure the tests control),
// the text rectangle over a picture wider than the page, paging, the delayed focus in
// virtual time, the keyboard and sharing the shown postcard.

#include "RecordingUiFixture.h"

#include "Parlora/Veltrix/UI/SlidePanel.h"
#include "engine/Sound/SoundEffect.h"
#include "recording/Sharing/ImageSharingProvider.h"
#include "recording/XAML/PostcardControl.h"
#include "recording/XAML/ShareImageList.h"
#include "recording/XAML/SharePostcardControl.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/RenderTransform.h"
#include "tests/runtime/TaskTestSupport.h"

#include <cmath>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::XAML::Postcard;
using Veltrix::XAML::PostcardControl;
using Veltrix::XAML::ShareImageList;
using Veltrix::XAML::SharePostcardControl;

// With a height of twice the size and a maximum of 35, a text 70 high at 35 is rejected, because a
// size must be strictly less than the space available. A count of seven probes is the try at the
// maximum plus six bisection steps. The result never drops below 1, even when nothing fits.
TEST(PostcardFontFitting, ShortTextKeepsTheMaximumLongTextIsBisected)
{
    // Heights grow linearly with the size: 2 pixels of height per pixel of size.
    struct Case {
        const char* name;
        double available;
        double size;
        int probes;
    };
    const Case cases[] = {
        {"fits at the maximum", 100, 35, 1},
        // 17.5 fits; 26.3, 21.9, 19.7, 18.6 and 18.1 do not: 17.5 rounded up
        {"bisected six times, rounded up", 36, 18, 7},
        {"nothing fits", 0.001, 1, 7},
        // 70 is not less than 70: every probe fits, up to 34.5, rounded up
        {"the maximum only just too big", 70, 35, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int probes = 0;
        // The measure counts its calls, so each case also checks how many probes the fitting took.
        const auto heightAt = [&](double size) {
            ++probes;
            return size * 2;
        };
        EXPECT_EQ(PostcardControl::FitFontSize(heightAt, c.available, 35), c.size);
        EXPECT_EQ(probes, c.probes);
    }
}

// The services are replaced. The popup records the view it is given, then stays open until
// menuClosed gets a result, which lets a test look at the menu while a share is still waiting on
// it.
class PostcardsTest : public RecordingUiTest {
protected:
    void SetUp() override
    {
        RecordingUiTest::SetUp();
        SharePostcardControl::Services s;
        s.showPopup = [this](std::shared_ptr<QQuickItem> item, int) -> QCoro::Task<bool> {
            popups.push_back(item);
            co_return co_await menuClosed;
        };
        // Each sound is recorded as "path@volume", with std::to_string's six decimals: a volume of
        // 1 gives "@1.000000".
        s.playSound = [this](std::string path, float volume) { sounds.push_back(path + "@" + std::to_string(volume)); };
        s.shareText = [](std::string, std::optional<std::string>) { return std::nullopt; };
        s.screenHeight = [] { return 800; };
        SharePostcardControl::SetServices(s);
        ShareImageList::Services menuServices = ShareImageList::Services::Default();
        menuServices.shareText = [](std::string, std::optional<std::string>) { return std::nullopt; };
        menuServices.currentAgeGateResult = [] { return 1; };
        ShareImageList::SetServices(menuServices);
    }
    void TearDown() override
    {
        // The result is set before the pager is released, so a share that is still waiting on its
        // popup can finish.
        menuClosed.TrySetResult(true);
        pager.reset();
        SharePostcardControl::SetServices(std::nullopt);
        ShareImageList::SetServices(std::nullopt);
        RecordingUiTest::TearDown();
    }
    std::vector<Postcard> Cards(int count)
    {
        std::vector<Postcard> cards;
        for (int i = 0; i < count; ++i)
            cards.push_back({WriteFilled("card" + std::to_string(i) + ".png", {300, 400}, QColor(40 * i, 120, 200)),
                             "Hello " + std::to_string(i), "", QRectF(0.1, 0.7, 0.8, 0.2)});
        return cards;
    }
    void OpenPager(int count)
    {
        pager = std::make_shared<SharePostcardControl>();
        finished = 0;
        // The scoped connection drops the previous pager's slot when it is reassigned.
        connection = pager->Finished.connect([this] { ++finished; });
        pager->SetPostcards(Cards(count));
        Show(pager);
        UpdateLayout();
    }

    std::shared_ptr<SharePostcardControl> pager;
    boost::signals2::scoped_connection connection;
    int finished = 0;
    std::vector<std::shared_ptr<QQuickItem>> popups;
    std::vector<std::string> sounds;
    Runtime::OneShot<bool> menuClosed;
};

TEST(PostcardShareButton, WidthFollowsTheTextAndTheLanguage)
{
    // A button is 80 wide plus a width per character: 16 for "en" and "de", 30 for "ja". "共有"
    // counts as two characters although it takes more bytes in UTF-8.
    EXPECT_EQ(SharePostcardControl::ShareButtonWidth("Share", "en"), 80 + 5 * 16);
    EXPECT_EQ(SharePostcardControl::ShareButtonWidth("共有", "ja"), 80 + 2 * 30) << "characters, not bytes";
    EXPECT_EQ(SharePostcardControl::ShareButtonWidth("Teilen", "de"), 80 + 6 * 16);
}

TEST_F(PostcardsTest, PageFitsItsGreetingWithTheMeasureGiven)
{
    Resize(400, 400);
    auto page = std::make_shared<PostcardControl>();
    Show(page);
    page->SetTextBoxRect(QRectF(0, 0.5, 1, 0.25));   // 100 high, 80 inside the padding
    std::vector<std::pair<int, double>> measured;
    // Each character is as wide as the font size; lines are as high as it.
    page->SetTextMeasure([&](const QString& text, const QFont& font, double width) {
        measured.push_back({font.pixelSize(), width});
        const double perLine = std::max(1.0, std::floor(width / font.pixelSize()));
        return std::ceil(text.size() / perLine) * font.pixelSize();
    });
    page->SetTextBoxText("Hi");
    EXPECT_EQ(page->FontSize(), 35) << "a short greeting keeps the largest size";
    ASSERT_FALSE(measured.empty());
    EXPECT_EQ(measured.back().second, 380) << "the text wraps inside the padding on both sides";

    // At 35, the 60 characters make 6 lines of 10, 210 high, far over 80, so the size has to be
    // fitted.
    page->SetTextBoxText(QString(60, 'x'));
    // Sizes are measured as the whole size they become: 17.5 (as 18) fits, then 18.59
    // (as 19: 20 per line, 3 lines, 57 high) fits and 19.14 (as 20: 4 lines, 80) does not
    EXPECT_EQ(page->FontSize(), 19);
    // The cap allows two bisection runs of at most seven probes each plus two more measurements,
    // so the page does not scan every size.
    EXPECT_LE(measured.size(), 1u + 1u + 7u + 7u);
}

TEST_F(PostcardsTest, APictureWiderThanThePageWidensTheTextBoxWithinThePage)
{
    Resize(300, 300);
    auto page = std::make_shared<PostcardControl>();
    Show(page);
    // A 600×300 picture on a 300×300 page is shown 600 wide, with a quarter of its width cut off
    // on each side.
    page->SetPostcardUri(WriteFilled("wide.png", {600, 300}, Qt::yellow));
    auto* box = page->TextElement();
    // The picture is shown 600 wide: half of it is cut off
    struct Case {
        QRectF rect;
        double left, top, width, height;
    };
    // The first case expects a left of 15, a top of 30, a width of 270 and a height of 150. In the
    // second, the widened box would pass both edges, so it is held to 0..300.
    const Case cases[] = {
        {QRectF(0.3, 0.1, 0.4, 0.5), (0.3 - 0.25) * 300, 30, (0.4 + 0.5) * 300, 150},
        // Widened past both sides: kept on the page
        {QRectF(0.1, 0.5, 0.8, 0.2), 0, 150, 300, 60},
    };
    for (const auto& c : cases) {
        page->SetTextBoxRect(c.rect);
        UpdateLayout();
        EXPECT_DOUBLE_EQ(Runtime::Xaml::Canvas::GetLeft(box), c.left);
        EXPECT_DOUBLE_EQ(Runtime::Xaml::Canvas::GetTop(box), c.top);
        EXPECT_DOUBLE_EQ(box->width(), c.width);
        EXPECT_DOUBLE_EQ(box->height(), c.height);
    }

    // A missing picture leaves the page empty and the box at its rectangle
    page->SetTextBoxRect(QRectF(0.2, 0.1, 0.6, 0.5));
    // The box then sits at its rectangle in page units: 0.2 × 300 = 60 from the left and 0.6 × 300
    // = 180 wide.
    page->SetPostcardUri("ms-appx:///missing.png");
    UpdateLayout();
    EXPECT_DOUBLE_EQ(Runtime::Xaml::Canvas::GetLeft(box), 60);
    EXPECT_DOUBLE_EQ(box->width(), 180);
}

TEST_F(PostcardsTest, ItemsWrapRoundTheSet)
{
    struct Case {
        int count;
        int index;
        int page;   // -1: none
    };
    // An empty set yields nothing, and a single page is found only at index 0. With three pages,
    // index 4 gives page 1, and -1 and -3 give pages 2 and 0.
    const Case cases[] = {{0, 0, -1}, {1, 0, 0}, {1, 1, -1}, {1, -1, -1}, {3, 4, 1}, {3, -1, 2}, {3, 2, 2}, {3, -3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " pages, index " + std::to_string(c.index));
        SharePostcardControl control;
        control.SetPostcards(Cards(c.count));
        const auto item = control.ItemAtIndex(c.index);
        if (c.page < 0) {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        EXPECT_EQ(std::static_pointer_cast<PostcardControl>(item)->TextBoxText(), QString("Hello %1").arg(c.page));
    }
}

TEST_F(PostcardsTest, TheShownGreetingTakesTheFocusThreeSecondsAfterTheFlash)
{
    // When the user moves to the next page before the focus is due, neither page has the focus at
    // the end.
    for (const bool moves : {false, true}) {
        SCOPED_TRACE(moves ? "the user moves on" : "the user waits");
        sounds.clear();
        OpenPager(3);
        RuntimeTests::Await(pager->ShowAsync());
        // ShowAsync plays the flash once, at volume 1.
        EXPECT_EQ(sounds, std::vector<std::string>{".\\Parlora\\Assets\\camera_flash.wav@1.000000"});
        Advance(300ms);   // the flash fades
        Advance(2000ms);
        if (moves)
            pager->RightButtonPressed();
        // By then 3299 ms have passed since the show, and the focus has not come yet. After 300 ms
        // more (3599 ms) it has, which places it between the two, after the 300 ms flash and its
        // three seconds.
        Advance(999ms);
        EXPECT_FALSE(pager->CurrentPage()->HasTextFocus());
        Advance(300ms);
        const auto shown = std::static_pointer_cast<PostcardControl>(pager->ItemAtIndex(moves ? 1 : 0));
        EXPECT_EQ(shown->HasTextFocus(), !moves);
        EXPECT_EQ(pager->IsTextboxFocused(), !moves);
        pager.reset();
    }
}

TEST_F(PostcardsTest, TheKeyboardLiftsThePostcardAndShortensTheButtons)
{
    OpenPager(2);
    const double height = pager->findChild<QQuickItem*>("RootElement")->height();
    // A keyboard 300 high lifts the panel by 300 less 80, to -220, shortens the buttons grid by
    // 300 and gives the greeting the focus.
    pager->OnKeyboardShowing(300);
    Advance(300ms);
    auto* buttons = pager->findChild<QQuickItem*>("ButtonsGrid");
    EXPECT_DOUBLE_EQ(Runtime::Xaml::RenderTransform::Translate(pager->Panel()).Y(), 80 - 300);
    EXPECT_DOUBLE_EQ(buttons->height(), height - 300);
    EXPECT_TRUE(pager->IsTextboxFocused());
    // The window grows while the keyboard is up: the row keeps its distance
    Resize(DefaultWidth, DefaultHeight + 100);
    UpdateLayout();
    EXPECT_DOUBLE_EQ(buttons->height(), height + 100 - 300);
    // After the 300 ms animation the panel is back at 0, the grid has its full height and the
    // focus is gone.
    pager->OnKeyboardHiding();
    Advance(300ms);
    EXPECT_DOUBLE_EQ(Runtime::Xaml::RenderTransform::Translate(pager->Panel()).Y(), 0);
    EXPECT_DOUBLE_EQ(buttons->height(), height + 100);
    EXPECT_FALSE(pager->IsTextboxFocused());
}

// The flash sound is in the generated package where the pager looks for it.
TEST_F(PostcardsTest, FlashSoundLoadsFromThePackage)
{
    // The packaged flash is mono at 48 kHz and lasts longer than a quarter of a second (12000
    // samples).
    const auto sound = Veltrix::Core::Sound::SoundEffect::Create(SharePostcardControl::FlashSFXAudioFilePath);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Format().Channels, 1);
    EXPECT_EQ(sound->Format().SamplesPerSec, 48000u);
    EXPECT_GT(sound->AudioSamples(), 48000 / 4);
    sound->Dispose();
}

TEST_F(PostcardsTest, SharingRendersTheShownPostcardIntoTheMenu)
{
    OpenPager(2);
    pager->RightButtonPressed();
    // Virtual time passes the move to the second page before sharing, so the shared postcard is
    // the one now shown.
    Advance(400ms);
    int listShown = 0;
    pager->SharingListShown.connect([&](SharePostcardControl*) { ++listShown; });
    auto share = pager->ShareButtonPressed();
    // The share waits on the popup, which waits on menuClosed, so the test pumps until the menu
    // appears instead of awaiting the share.
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !popups.empty(); }));
    EXPECT_EQ(listShown, 1);
    auto menu = std::dynamic_pointer_cast<ShareImageList>(popups[0]);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->HideAfterSavingToGallery());
    auto provider = std::dynamic_pointer_cast<Veltrix::Sharing::ImageSharingProvider>(menu->SharingProvider());
    ASSERT_TRUE(provider);
    const auto page = pager->CurrentPage();
    // The rendered bitmap has the page's size, and the pixel in the middle of its top edge is card
    // 1's colour.
    EXPECT_EQ(provider->Bitmap()->size(), QSizeF(page->width(), page->height()).toSize());
    // The second postcard's picture, not the first's, fills the middle
    const QColor middle = provider->Bitmap()->pixelColor(provider->Bitmap()->width() / 2, 10);
    EXPECT_EQ(middle, QColor(40, 120, 200));
    EXPECT_EQ(finished, 0);
    // Closing the menu lets the share finish, and only then does the pager finish.
    menuClosed.TrySetResult(true);
    RuntimeTests::Await(share);
    EXPECT_EQ(finished, 1) << "the pager closes once the menu has";
}

TEST_F(PostcardsTest, SharingAnEmptySetSharesNothing)
{
    // With no postcards, sharing shows no menu and does not finish the pager, while the close
    // button still finishes it.
    OpenPager(0);
    RuntimeTests::Await(pager->ShareButtonPressed());
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(finished, 0);
    pager->CloseButtonPressed();
    EXPECT_EQ(finished, 1) << "the buttons still work";

    // A page that has no size yet renders no picture: nothing is shared either
    SharePostcardControl unshown;
    unshown.SetPostcards(Cards(1));
    ASSERT_TRUE(unshown.CurrentPage());
    ASSERT_EQ(unshown.CurrentPage()->width(), 0);
    EXPECT_FALSE(RuntimeTests::Await(unshown.CreatePostcard()));
    RuntimeTests::Await(unshown.ShareButtonPressed());
    EXPECT_TRUE(popups.empty());
}

} // namespace
} // namespace RecordingTests
