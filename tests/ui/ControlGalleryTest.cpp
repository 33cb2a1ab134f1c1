/*
 * Builds one page showing each UI control in its states, drawn with pictures copied from the
 * build, saves a screenshot, and checks a few pixels and nine-grid results. SetUp skips the test
 * when those pictures are not built, copies them into the test package, and points the theme's
 * switch pictures at them; TearDown resets the theme. Place pins each control at an offset from
 * the top left with a fixed size, and Caption writes a label above each row. Pages supplies three
 * coloured pages to a SlidePanel, built when first asked for.
 */
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/InfoButton.h"
#include "Parlora/Veltrix/UI/MaskedProgressBar.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/ProgressBar.h"
#include "Parlora/Veltrix/UI/RectangleButton.h"
#include "Parlora/Veltrix/UI/ISlidePanelItemProvider.h"
#include "Parlora/Veltrix/UI/RectangleIconButton.h"
#include "Parlora/Veltrix/UI/SlidePanel.h"
#include "Parlora/Veltrix/UI/SwitchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/UI/VirtualCurrencyButton.h"
#include "Parlora/Veltrix/UI/VirtualCurrencyOverlay.h"
#include "UiControlsFixture.h"

#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/TextBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using namespace Veltrix::UI;
using Themes::UITheme;

// Three labelled pages for the slide panel.
class Pages : public ISlidePanelItemProvider {
public:
    std::shared_ptr<QQuickItem> ItemAtIndex(int index) override
    {
        // Only indices 0 to 2 exist; any other index returns nullptr.
        if (index < 0 || index > 2)
            return nullptr;
        auto& page = m_pages[index];
        // Each page is built once and cached, so asking again for an index returns the same item.
        if (!page) {
            auto text = std::make_shared<Runtime::Xaml::TextBlock>();
            text->SetText(QString("Page %1").arg(index + 1));
            text->SetFontSize(20);
            text->SetForeground(Qt::white);
            Element::SetHorizontalAlignment(text.get(), Element::Center);
            Element::SetVerticalAlignment(text.get(), Element::Center);
            auto grid = std::make_shared<Runtime::Xaml::Grid>();
            // The hue steps by 50 for each page, 200, 250 and 300, so neighbouring pages differ in
            // the shot.
            grid->SetBackground(QColor::fromHsv(200 + index * 50, 120, 200));
            // Side margins of 4 leave a gap between neighbouring pages.
            Element::SetMargin(grid.get(), {4, 0, 4, 0});
            Element::AppendChild(grid.get(), text);
            page = grid;
        }
        return page;
    }

private:
    std::shared_ptr<QQuickItem> m_pages[3];
};

// Every control in its states on one page, drawn with the generated pictures.
class ControlGalleryTest : public UiControlsTest {
protected:
    void SetUp() override
    {
        UiControlsTest::SetUp();
        const auto pictures = Runtime::StorageRoots::PackageFolder();
        const std::filesystem::path built = std::filesystem::path(XAML_BUILT_PACKAGE) / "Assets" / "UI";
        // Without the built pictures the gallery would draw empty images, so the test is skipped
        // rather than failed.
        if (!std::filesystem::exists(built))
            GTEST_SKIP() << "the generated pictures are not built";
        std::filesystem::create_directories(Package() / "Assets");
        std::filesystem::copy(built, Package() / "Assets" / "UI", std::filesystem::copy_options::recursive);
        auto& theme = UITheme::Values();
        // The switch takes its pictures from the theme rather than from a source set on it.
        theme.SwitchControlBackground = Ui("switch_background.png");
        theme.SwitchControlBackgroundOn = Ui("switch_background_on.png");
        theme.SwitchControlHandle = Ui("switch_handle.png");
    }
    void TearDown() override
    {
        // Puts the theme back to its defaults so later tests do not see the gallery's switch
        // pictures.
        UITheme::Values() = {};
        UiControlsTest::TearDown();
    }

    Pages GalleryPages;   // outlives the panel, which the fixture's window holds

    static std::string Ui(const char* file) { return std::string("ms-appx:///Assets/UI/") + file; }

    // Places an element at (x, y) in the page with its size.
    template <typename T>
    T* Place(std::shared_ptr<T> element, double x, double y, double width, double height)
    {
        element->setWidth(width);
        element->setHeight(height);
        // Start alignment on both axes makes the left and top margin an absolute position in the
        // page.
        Element::SetHorizontalAlignment(element.get(), Element::Start);
        Element::SetVerticalAlignment(element.get(), Element::Start);
        Element::SetMargin(element.get(), {x, y, 0, 0});
        Show(element);
        return element.get();
    }
    void Caption(const char* text, double y)
    {
        auto caption = std::make_shared<Runtime::Xaml::TextBlock>();
        caption->SetText(text);
        caption->SetFontSize(15);
        caption->SetForeground(QColor(60, 70, 90));
        Element::SetHorizontalAlignment(caption.get(), Element::Start);
        Element::SetVerticalAlignment(caption.get(), Element::Start);
        Element::SetMargin(caption.get(), {12, y, 0, 0});
        Show(caption);
    }
};

TEST_F(ControlGalleryTest, EveryControlInItsStates)
{
    RootPanel().SetBackground(QColor(236, 244, 250));

    Caption("Image buttons: normal, pressed, info, close", 8);
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<ImageButton>();
        button->SetSource(Ui("currency_button.png"));
        // The first button shows the Normal state at x 12 and the second shows Pressed at x 162,
        // columns 150 apart.
        Place(button, 12 + i * 150, 30, 140, 56)->GoToState(i ? "Pressed" : "Normal", false);
    }
    auto info = std::make_shared<InfoButton>();
    info->SetSource(Ui("info_button.png"));
    Place(info, 320, 30, 56, 56);
    auto close = std::make_shared<ImageButton>();
    close->SetSource(Ui("close_button.png"));
    Place(close, 396, 30, 56, 56);

    Caption("Nine-patch buttons: normal, pressed (tinted), label", 98);
    // Pressed is drawn tinted because SetTintSourceOnPressed is on.
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<NinePatchButton>();
        button->SetText(i ? "Pressed" : "Play");
        button->SetSource(Ui("button_background.9.png"));
        button->SetTintSourceOnPressed(true);
        button->SetForeground(Qt::white);
        button->SetFontSize(22);
        Place(button, 12 + i * 150, 120, 140, 52)->GoToState(i ? "Pressed" : "Normal", false);
    }
    auto wide = std::make_shared<NinePatchButton>();
    wide->SetText("A much longer label");
    wide->SetSource(Ui("counter_background.9.png"));
    wide->SetForeground(Qt::white);
    // The wide button places its label by the nine-patch picture's padding.
    wide->SetUseNinePatchPadding(true);
    Place(wide, 312, 120, 156, 52);

    Caption("Nine-patch panel 380 x 70, and 30 x 20", 182);
    auto panel = std::make_shared<NinePatchImage>();
    panel->SetSource(Ui("dialog_background.9.png"));
    Place(panel, 12, 204, 380, 70);
    auto small = std::make_shared<NinePatchImage>();
    small->SetSource(Ui("dialog_background.9.png"));
    // At 30 x 20 the panel is smaller than its borders, which the last check below relies on.
    Place(small, 410, 224, 30, 20);

    Caption("Switches: off, on", 284);
    for (int i = 0; i < 2; ++i) {
        auto toggle = std::make_shared<SwitchButton>();
        // SetState(i == 1) leaves the first switch off and turns the second on.
        Place(toggle, 12 + i * 120, 306, 100, 48)->SetState(i == 1);
    }

    Caption("Progress bars: 30 %, vertical 60 %, masked 50 %", 364);
    auto bar = std::make_shared<ProgressBar>();
    bar->SetBackgroundSource(Ui("switch_background.png"));
    bar->SetProgressSource(Ui("progress_strip.png"));
    bar->SetMarkerSource(Ui("coin.png"));
    // The bars are filled to 0.3, 0.6 and 0.5, as the caption states.
    Place(bar, 12, 390, 220, 32)->SetProgress(0.3);
    auto vertical = std::make_shared<ProgressBar>();
    vertical->SetVertical(true);
    vertical->SetBackgroundSource(Ui("switch_background.png"));
    vertical->SetProgressSource(Ui("switch_background_on.png"));
    Place(vertical, 284, 388, 24, 90)->SetProgress(0.6);
    auto masked = std::make_shared<MaskedProgressBar>();
    masked->SetProgressSource(Ui("progress_strip.png"));
    masked->SetOverlaySource(Ui("progress_overlay.png"));
    Place(masked, 12, 430, 252, 48)->SetProgress(0.5);

    Caption("Rectangle buttons: normal, pressed, with icon", 488);
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<RectangleButton>();
        // Text, Stroke and the other settings are plain fields here, set before Refresh is called.
        button->Text = i ? "Pressed" : "Wardrobe";
        button->Stroke = QColor(70, 120, 190);
        button->PressedStroke = QColor(232, 92, 96);
        button->TintOnPressed = true;
        button->RadiusX = button->RadiusY = 12;
        button->StrokeThickness = 3;
        button->SetBackground(QColor(255, 250, 238));
        button->SetForeground(QColor(40, 60, 90));
        button->Refresh();
        Place(button, 12 + i * 150, 512, 140, 48)->GoToState(i ? "Pressed" : "Normal", false);
    }
    auto icon = std::make_shared<RectangleIconButton>();
    icon->Text = "Coins";
    icon->IconSource = Ui("coin.png");
    icon->Stroke = QColor(70, 120, 190);
    icon->RadiusX = icon->RadiusY = 12;
    icon->StrokeThickness = 3;
    icon->SetBackground(QColor(255, 250, 238));
    icon->SetForeground(QColor(40, 60, 90));
    icon->Refresh();
    Place(icon, 312, 512, 156, 48);

    Caption("Currency button 12345, overlay 950, hidden counter", 570);
    auto currency = std::make_shared<VirtualCurrencyButton>("12345");
    currency->SetSource(Ui("currency_button.png"));
    Place(currency, 12, 594, 160, 64);
    auto overlay = std::make_shared<VirtualCurrencyOverlay>("950");
    overlay->SetNumberLabelUri(Ui("counter_background.9.png"));
    Place(overlay, 190, 594, 140, 56);
    auto hiddenCounter = std::make_shared<VirtualCurrencyButton>("7");
    hiddenCounter->SetSource(Ui("currency_button.png"));
    // Hides the count, which is why this button is narrower than the one beside it.
    hiddenCounter->SetHideCounter(true);
    Place(hiddenCounter, 340, 594, 128, 51);

    Caption("Slide panel on page 2, unclipped: its neighbours beside it", 664);
    auto slide = std::make_shared<SlidePanel>();
    Place(slide, 165, 688, 150, 100);
    slide->SetClipToBounds(false);   // shows the neighbours beside the window
    // The panel keeps a pointer to GalleryPages, which is why the provider is a member of the
    // fixture.
    slide->SetItemProvider(&GalleryPages);
    // Index 1 is the second page, with pages 1 and 3 beside it because clipping is off.
    slide->SetSelectedIndex(1);

    UpdateLayout();
    // Gives the controls 50 ms to settle their states and pictures before the grab.
    Advance(50ms);
    const QImage shot = Grab();
    SaveScreenshot("ui_controls_gallery");

    // A few pixels that show the pictures arrived: the switch's green fill, the
    // nine-patch panel's outline corner kept unscaled.
    const QPoint onSwitch = RootPanel().mapToScene(QPointF(12 + 120 + 22, 306 + 24)).toPoint();
    EXPECT_GT(qGreen(shot.pixel(onSwitch)), qRed(shot.pixel(onSwitch)));
    // The full-size panel keeps 16 px borders on each side.
    EXPECT_EQ(panel->NineGrid(), (Runtime::Xaml::Thickness{16, 16, 16, 16}));
    // A panel smaller than its fixed borders falls back to an empty nine-grid.
    EXPECT_EQ(small->NineGrid(), (Runtime::Xaml::Thickness{})) << "smaller than its fixed borders";
}

} // namespace
} // namespace UiTests
