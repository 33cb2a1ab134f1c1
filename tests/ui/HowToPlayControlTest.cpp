/*
 * Tests the control that turns an HTML info page into rows, using the dialog fixture. Each test
 * writes its page into the package's Assets/info folder, loads it by its ms-appx address, and
 * awaits the load task before reading the rows back from the ElementsPanel children. The recording
 * hook, the launcher's opener and the privacy address are static, so TearDown clears them. Popup
 * tests show the control and settle the clock, then call Finished and settle again so the popup
 * task ends while the page is alive.
 */
#include "DialogTestFixture.h"
#include "ScreenshotLook.h"

#include "Parlora/Veltrix/XAML/HowToPlayControl.h"
#include "Parlora/Veltrix/XAML/HowToPlayParser.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "platform/WinUtils/Launcher.h"
#include "runtime/Exceptions.h"
#include "runtime/xaml/TextBlock.h"
#include "tests/runtime/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Veltrix::XAML::HowToPlayControl;
using Strings = std::vector<std::string>;

// Covers every part the reader knows: the veltrixabout subtitle, a list whose second item is
// marked by the recording comment, an item naming the seal, and a trailing h1 heading. The seal
// item never comes back as a list row in the tests below.
constexpr const char* Page = R"(<p class="veltrixabout">Play along</p>
<ul>
  <li>Tap it</li>
  <!-- recording -->
  <li>Record it</li>
  <li>privo seal</li>
</ul>
<h1>Have fun</h1>)";

class HowToPlayControlTest : public DialogTest {
protected:
    // These hooks are process-wide statics, so a value left set would carry into the next test.
    // They are cleared before DialogTest resets the theme and navigation.
    void TearDown() override
    {
        HowToPlayControl::SetVideoRecordingAvailable(nullptr);
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Veltrix::Core::AppConfiguration::SetPrivacyPolicyUri("");
        DialogTest::TearDown();
    }

    // std::ofstream truncates, so writing the same name twice replaces the earlier page. The
    // returned ms-appx address resolves to the file in the fixture's package folder.
    std::string WritePage(const std::string& name, const std::string& html)
    {
        std::filesystem::create_directories(Package() / "Assets" / "info");
        std::ofstream(Package() / "Assets" / "info" / name) << html;
        return "ms-appx:///Assets/info/" + name;
    }

    // The texts of the rows, in order: a subtitle's text, an item's text, "[button]".
    static Strings Rows(HowToPlayControl& page)
    {
        Strings rows;
        for (auto* row : page.GetElement<QQuickItem>("ElementsPanel")->childItems()) {
            if (auto* text = dynamic_cast<Runtime::Xaml::TextBlock*>(row)) {
                rows.push_back(text->Text().toStdString());
                continue;
            }
            // Any other row counts as composite. It shows its last child's text when that child is
            // a text block, and otherwise the marker "[button]". The privacy row shows up as that
            // marker.
            const auto children = row->childItems();
            auto* label = children.isEmpty() ? nullptr : dynamic_cast<Runtime::Xaml::TextBlock*>(children.back());
            rows.push_back(label ? label->Text().toStdString() : "[button]");
        }
        return rows;
    }
};

TEST_F(HowToPlayControlTest, Load_ShowsTheRowsRecordingOnlyWhereAvailable)
{
    const std::string uri = WritePage("about-de.html", Page);
    HowToPlayControl page;
    // There is no recording hook and the flag is false, so the recording item is dropped and
    // nothing follows the heading: three rows.
    RuntimeTests::Await(page.LoadFromHTMLUri(uri, false));
    EXPECT_EQ(Rows(page), (Strings{"Play along", "Tap it", "Have fun"}));

    // With the hook returning true and the flag true, the recording item appears. The rows then
    // end with the notice text and a button row after the heading.
    HowToPlayControl::SetVideoRecordingAvailable([] { return true; });
    RuntimeTests::Await(page.LoadFromHTMLUri(uri, true));   // a new load replaces the rows
    EXPECT_EQ(Rows(page), (Strings{"Play along", "Tap it", "Record it", "Have fun", HowToPlayControl::PrivoText, "[button]"}));
}

// A load started while the last one still reads replaces it: the rows are the new page's
// only, whichever read finishes first.
TEST_F(HowToPlayControlTest, OverlappingLoads_ShowTheLastPageOnly)
{
    const std::string first = WritePage("first.html", "<ul><li>one</li></ul>");
    const std::string second = WritePage("second.html", "<ul><li>two</li></ul>");
    HowToPlayControl page;
    // Both loads start before either is awaited. The later one is awaited first, so the earlier
    // read finishes afterwards and must neither overwrite nor add to the rows.
    auto earlier = page.LoadFromHTMLUri(first, false);
    auto later = page.LoadFromHTMLUri(second, false);
    RuntimeTests::Await(std::move(later));
    RuntimeTests::Await(std::move(earlier));
    EXPECT_EQ(Rows(page), Strings{"two"});
}

TEST_F(HowToPlayControlTest, PageWithoutAList_FailsAndStaysEmpty)
{
    HowToPlayControl page;
    // The load task throws when the page has no list. The control must keep no rows rather than
    // partial content.
    EXPECT_THROW(RuntimeTests::Await(page.LoadFromHTMLUri(WritePage("broken.html", "<p>nothing</p>"), true)),
                 Runtime::InvalidOperationException);
    EXPECT_TRUE(Rows(page).empty());
}

TEST_F(HowToPlayControlTest, PrivacyButton_OpensThePolicyOnlyWhenThereIsOne)
{
    Strings opened;
    Veltrix::WinUtils::Launcher::SetOpener([&opened](const QUrl& url) {
        opened.push_back(url.toString().toStdString());
        return true;
    });
    HowToPlayControl page;
    // With no privacy address set this press must open nothing. Only the press after
    // SetPrivacyPolicyUri reaches the opener, so opened ends with one entry.
    page.PrivoButtonPressed();
    Veltrix::Core::AppConfiguration::SetPrivacyPolicyUri("https://example.org/privacy");
    page.PrivoButtonPressed();
    EXPECT_EQ(opened, Strings{"https://example.org/privacy"});
}

// The pages the package ships fit the reader: every language has items and the
// default page's seal item is left to the notice.
TEST_F(HowToPlayControlTest, ShippedPages_ReadWithItems)
{
    for (const char* name : {"about.html", "about-de.html", "about-zh.html"}) {
        QFile file(QStringLiteral(XAML_BUILT_PACKAGE "/Assets/info/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const auto content = Veltrix::XAML::HowToPlayParser::Parse(file.readAll().toStdString(), false);
        // Parsing with recording false leaves out any recording-marked item, so four items must
        // remain without it.
        EXPECT_GE(content.Items.size(), 4U) << name;
        EXPECT_TRUE(content.Subtitle && content.Heading) << name;
    }
}

// Every row stays inside the window at each width, and most of all at the sizes just past
// the phone limit, where the desktop column is wider than the window.
TEST_F(HowToPlayControlTest, Rows_StayInsideTheWindow)
{
    auto page = std::make_shared<HowToPlayControl>();
    RuntimeTests::Await(page->LoadFromHTMLUri(WritePage("about.html", Page), true));
    // The returned task is kept but not awaited. Finished and the last Settle close the popup and
    // let it complete before teardown.
    auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(page, 0, true);
    for (const auto& [width, height] : {std::pair{400, 700}, std::pair{480, 720}, std::pair{600, 800}, std::pair{1280, 800}}) {
        Resize(width, height);
        UpdateLayout();
        Settle(50ms);
        // The popup must stretch the control to the whole window width. Each row's box, mapped
        // into the control, must then lie within 0..width at every size.
        ASSERT_DOUBLE_EQ(page->width(), width);
        for (auto* row : page->GetElement<QQuickItem>("ElementsPanel")->childItems()) {
            const QRectF box = row->mapRectToItem(page.get(), QRectF(0, 0, row->width(), row->height()));
            EXPECT_GE(box.left(), 0) << width << " x " << height;
            EXPECT_LE(box.right(), width) << width << " x " << height;
        }
    }
    page->Finished();
    Settle(300ms);
}

TEST_F(HowToPlayControlTest, Screenshots)
{
    const ScreenshotLook look(Package());
    QFile shipped(QStringLiteral(XAML_BUILT_PACKAGE "/Assets/info/about.html"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    auto page = std::make_shared<HowToPlayControl>();
    HowToPlayControl::SetVideoRecordingAvailable([] { return true; });
    // As the info menu does: the page shows at once and its rows fill in once read.
    auto shown = Veltrix::Utils::FrameworkElementExtensions::ShowAsPopupAsync(page, 0, true);
    Settle(300ms);
    // The load runs after the popup is already shown, so the rows are added to a page that is
    // already visible and laid out.
    RuntimeTests::Await(page->LoadFromHTMLUri(WritePage("about.html", shipped.readAll().toStdString()), true));
    Settle(50ms);
    ShootBothSizes("how_to_play", [](const QImage& shot) { EXPECT_FALSE(shot.isNull()); });
    // From the smallest window up the title stands clear of the close button and the rows'
    // texts keep a readable width (below 480 px they were a column of split words).
    auto* title = page->GetElement<QQuickItem>("TitleElement");
    auto* close = page->GetElement<QQuickItem>("CloseButton");
    ShootWindowSizes("how_to_play", [&](const QImage&, QSizeF window) {
        const QRectF closeBox = close->mapRectToScene(close->boundingRect());
        const QRectF titleBox = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        // The title element can be wider than its text. The drawn text is modelled as centred in
        // the element, with its implicit width capped by the element width. For example, 180 px of
        // text in an element centred at x=200 spans 110..290, and that span must not touch the
        // close button.
        const double textWidth = std::min(title->implicitWidth(), title->width());
        const QRectF drawn(titleBox.center().x() - textWidth / 2, titleBox.top(), textWidth, titleBox.height());
        EXPECT_FALSE(drawn.intersects(closeBox)) << "title " << drawn.left() << ".." << drawn.right() << ", close from " << closeBox.left();
        EXPECT_GE(drawn.left(), 0);
        EXPECT_LE(closeBox.right(), window.width());
        for (auto* row : page->GetElement<QQuickItem>("ElementsPanel")->childItems()) {
            const auto children = row->childItems();
            auto* label = children.isEmpty() ? nullptr : dynamic_cast<Runtime::Xaml::TextBlock*>(children.back());
            if (!label)
                continue;
            const QRectF box = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
            // The floor is 60% of the window width, capped at 400 px. That gives 186 px at 310
            // wide, 288 px at 480, and 400 px at 2560.
            EXPECT_GE(box.width(), std::min(400.0, window.width() * 0.6)) << label->Text().toStdString();
            EXPECT_GE(box.left(), 0);
            EXPECT_LE(box.right(), window.width());
        }
    });
    // Closing the popup and settling lets the ShowAsPopupAsync task finish while the page and the
    // captured title and close items still exist.
    page->Finished();
    Settle(300ms);
}

} // namespace
} // namespace UiTests
