/*
 * Tests SlidePanel paging with a provider of numbered rectangle pages: drags that snap back or
 * turn the page, the first page's edge with no neighbour, a wrapped ring of two pages, and GoTo
 * called while a slide is still running. Make builds a 400×300 panel pinned to the top-left,
 * counts SelectedElementChanged in Changes, and attaches the provider only after Show. Drag
 * presses at the centre and moves in eight steps before it releases. Selected() reads the page's
 * object name, so a test sees which page is current.
 */
#include "Parlora/Veltrix/UI/ISlidePanelItemProvider.h"
#include "Parlora/Veltrix/UI/SlidePanel.h"
#include "UiControlsFixture.h"

#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementFactory.h"
#include "runtime/xaml/Grid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace UiTests {
namespace {

using namespace std::chrono_literals;
using Runtime::Xaml::Element;
using Veltrix::UI::SlidePanel;

// Pages 0 .. count-1, each a coloured rectangle named by its index; with `wrap` an index
// outside is taken around.
class Pages : public Veltrix::UI::ISlidePanelItemProvider {
public:
    Pages(int count, bool wrap) : m_count(count), m_wrap(wrap) {}
    std::shared_ptr<QQuickItem> ItemAtIndex(int index) override
    {
        if (m_wrap)
            index = ((index % m_count) + m_count) % m_count;
        if (index < 0 || index >= m_count)
            return nullptr;
        auto& page = m_pages[index];
        // Pages are cached, so repeated calls return the same item; the two-page test relies on
        // this to read the grid column of the item that sits inside the panel.
        if (!page) {
            page = Runtime::Xaml::ElementFactory::Create("Rectangle");
            page->setObjectName(QString::number(index));
            page->setProperty("color", QColor::fromHsv(index * 60, 160, 220));
        }
        return page;
    }

private:
    int m_count;
    bool m_wrap;
    std::map<int, std::shared_ptr<QQuickItem>> m_pages;
};

class SlidePanelTest : public UiControlsTest {
protected:
    void Make(int pages, bool wrap = false)
    {
        Provider = std::make_unique<Pages>(pages, wrap);
        Panel = std::make_shared<SlidePanel>();
        Panel->setWidth(400);
        Panel->setHeight(300);
        Element::SetHorizontalAlignment(Panel.get(), Element::Start);
        Element::SetVerticalAlignment(Panel.get(), Element::Start);
        Panel->SelectedElementChanged.connect([this](SlidePanel*) { ++Changes; });
        Show(Panel);
        Panel->SetItemProvider(Provider.get());
        UpdateLayout();
    }
    // A horizontal drag by `by` pixels from the middle, in small steps.
    void Drag(double by)
    {
        Press(Panel.get(), {200, 150});
        for (int step = 1; step <= 8; ++step)
            MoveTo(Panel.get(), {200 + by * step / 8, 150});
        Release(Panel.get(), {200 + by, 150});
    }
    std::string Selected() const { return Panel->SelectedElement() ? Panel->SelectedElement()->objectName().toStdString() : ""; }

    std::unique_ptr<Pages> Provider;
    std::shared_ptr<SlidePanel> Panel;
    int Changes = 0;
};

TEST_F(SlidePanelTest, ShortDragsSnapBackLongerOnesTurnThePage)
{
    Make(3);
    EXPECT_EQ(Selected(), "0");
    // -400 is one panel width, the position at which the selected page fills the panel.
    EXPECT_EQ(Panel->StripX(), -400);

    // 40 of 400 pixels is a tenth of a page, too short, so the strip slides back to page 0; 80
    // pixels turns the page.
    Drag(-40);   // 0.1 page
    Advance(200ms);
    EXPECT_EQ(Panel->SelectedIndex(), 0);
    EXPECT_EQ(Changes, 0);

    Drag(-80);   // 0.2 page
    EXPECT_EQ(Panel->SelectedIndex(), 1);
    // SelectedIndex changes on release, but the signal waits until the slide animation ends.
    EXPECT_EQ(Changes, 0) << "the change is told when the slide ends";
    Advance(200ms);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Selected(), "1");
    EXPECT_EQ(Panel->StripX(), -400);

    Drag(80);
    Advance(200ms);
    EXPECT_EQ(Panel->SelectedIndex(), 0);
}

TEST_F(SlidePanelTest, NoNeighbourNoMove)
{
    Make(3);
    Press(Panel.get(), {200, 150});
    for (int step = 1; step <= 8; ++step)
        MoveTo(Panel.get(), {200 + 20.0 * step, 150});
    // Dragging right from the first page has no previous page to show, so the strip must not move
    // at all.
    EXPECT_EQ(Panel->StripX(), -400) << "there is nothing before the first page";
    Release(Panel.get(), {360, 150});
    Advance(200ms);
    EXPECT_EQ(Panel->SelectedIndex(), 0);
    EXPECT_EQ(Changes, 0);
}

TEST_F(SlidePanelTest, TwoWrappingPagesShowTheOtherOnTheRightOnly)
{
    Make(2, true);
    const auto children = Panel->FindName<QQuickItem>("ContentGridElement")->childItems();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(Selected(), "0");
    EXPECT_EQ(Runtime::Xaml::Grid::GetColumn(Provider->ItemAtIndex(1).get()), 2);
}

TEST_F(SlidePanelTest, GoToWhileMovingDoesNothingAndTheSameIndexTellsNothing)
{
    Make(4);
    // This slide takes 300 ms; a GoTo started while it runs is ignored, so only one change is
    // reported.
    Panel->GoTo(2, 300);
    Panel->GoTo(3, 0);
    Advance(300ms);
    EXPECT_EQ(Panel->SelectedIndex(), 2);
    EXPECT_EQ(Changes, 1);

    // Selecting the index that is already selected emits nothing.
    Panel->SetSelectedIndex(2);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Selected(), "2");
}

} // namespace
} // namespace UiTests
