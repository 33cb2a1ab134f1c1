/*
 * Pages through items from an ISlidePanelItemProvider with horizontal swipes. A three-column Grid
 * strip holds the previous, current and next page and is shifted so one column fills the root.
 * Dragging moves the strip and loads the neighbour being revealed, and release hands the final
 * offset to GoTo. GoTo animates to the target, then rebuilds the strip around the new index and
 * recentres it; m_isAnimating blocks gestures and further GoTo calls until Finish.
 */
#include "Parlora/Veltrix/UI/SlidePanel.h"

#include "Parlora/Veltrix/UI/ISlidePanelItemProvider.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/xaml/Storyboard.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Veltrix::UI {

using Runtime::Xaml::Element;
using Runtime::Xaml::Grid;
using Runtime::Xaml::RenderTransform;

namespace {

// Rounds away from zero: 0.2 gives 1, -0.2 gives -1, and 0 stays 0.
int AwayFromZero(double d) { return d > 0 ? int(std::ceil(d)) : int(std::floor(d)); }

} // namespace

SlidePanel::SlidePanel(QQuickItem* parent) : UserControl(parent)
{
    InitializeComponent("ms-appx:///Parlora/Veltrix/UI/SlidePanel.xaml");
    m_root = GetElement<QQuickItem>("RootElement");
    m_content = GetElement<Grid>("ContentGridElement");
    // Three equal columns; with the strip three page widths wide and shifted by -PageWidth, the
    // middle one fills the root.
    m_content->SetColumnTexts({"*", "*", "*"});
    m_content->SetBackground(Qt::transparent);
    SetManipulationMode(Runtime::Xaml::ManipulationModes::TranslateX);
    RenderTransform::SetTranslate(m_content, 0, 0);
    SizeChanged.connect([this](Control*, Runtime::Xaml::SizeChangedEventArgs&) { RefreshItems(); });
}

SlidePanel::~SlidePanel()
{
    if (m_animation)
        m_animation->Stop();
}

void SlidePanel::SetItemProvider(ISlidePanelItemProvider* provider)
{
    m_itemProvider = provider;
    RefreshItems();
}

void SlidePanel::SetClipToBounds(bool clip)
{
    m_clipToBounds = clip;
    RefreshItems();
}

// The page in the middle column: the strip's children are not kept in column order.
QQuickItem* SlidePanel::SelectedElement() const
{
    for (QQuickItem* child : m_content->childItems()) {
        if (Grid::GetColumn(child) == 1)
            return child;
    }
    return nullptr;
}

std::shared_ptr<QQuickItem> SlidePanel::Item(int index) const
{
    return m_itemProvider ? m_itemProvider->ItemAtIndex(index) : nullptr;
}

double SlidePanel::PageWidth() const { return m_root->width(); }

double SlidePanel::StripX() const { return RenderTransform::Translate(m_content).X(); }

void SlidePanel::SetStripX(double x)
{
    if (auto translate = RenderTransform::Translate(m_content))
        translate.SetX(x);
    else
        RenderTransform::SetTranslate(m_content, x, 0);
}

void SlidePanel::RefreshItems()
{
    if (!m_itemProvider)
        return;
    auto current = Item(m_selectedIndex);
    auto left = Item(m_selectedIndex - 1);
    auto right = Item(m_selectedIndex + 1);
    // One item cannot sit in two columns, so when both neighbours are the same item it is shown
    // only on the right.
    if (left == right)
        left = nullptr;
    RefreshItems(std::move(left), std::move(current), std::move(right), true);
}

void SlidePanel::RefreshItems(std::shared_ptr<QQuickItem> left, std::shared_ptr<QQuickItem> current,
                              std::shared_ptr<QQuickItem> right, bool reset)
{
    SetElement(1, std::move(current));
    SetElement(0, std::move(left));
    SetElement(2, std::move(right));
    const double w = PageWidth();
    m_content->setWidth(3 * w);
    m_content->setHeight(m_root->height());
    if (m_clipToBounds)
        Element::SetClip(m_root, QRectF(0, 0, w, m_root->height()));
    // reset recentres the strip on the middle page; drags pass false to keep the finger's offset.
    if (reset)
        SetStripX(-w);
}

void SlidePanel::SetElement(int column, std::shared_ptr<QQuickItem> element)
{
    // Whatever else is in the column is removed; a null element leaves the column empty.
    for (QQuickItem* child : m_content->childItems()) {
        if (child != element.get() && Grid::GetColumn(child) == column)
            Element::RemoveFromParent(child);
    }
    if (!element)
        return;
    Grid::SetColumn(element.get(), column);
    // An element already in the strip only changes column; one from elsewhere is moved in.
    if (element->parentItem() != m_content) {
        if (element->parentItem())
            Element::RemoveFromParent(element.get());
        Element::AppendChild(m_content, element);
    }
}

void SlidePanel::GoTo(int index, int duration)
{
    if (m_isAnimating)
        return;
    m_isAnimating = true;
    const double w = PageWidth();
    // Offset that shows the target: for index = selected + 1 it is -(w + w) = -2w, and for the
    // same index it is -w.
    const double targetX = -(w + (index - m_selectedIndex) * w);
    const bool indexChanged = index != m_selectedIndex;
    // The index changes before the animation, so the refresh on completion builds around the new
    // page.
    m_selectedIndex = index;
    if (duration > 0) {
        QPointer<SlidePanel> self(this);
        m_animation = Animations::AnimationHelper::CreateTranslateAnimation(
            m_content, float(StripX()), 0.0f, float(targetX), 0.0f, duration);
        // Through the QPointer, a completion after the panel is gone does nothing; otherwise the
        // strip is rebuilt around the new index and recentred at -w.
        m_animation->Completed.connect([self, indexChanged] {
            if (!self)
                return;
            self->RefreshItems();
            self->Finish(indexChanged);
        });
        return;
    }
    auto current = Item(index);
    auto left = Item(m_selectedIndex - 1);
    auto right = Item(m_selectedIndex + 1);
    if (left == right)
        left = nullptr;
    RefreshItems(std::move(left), std::move(current), std::move(right), true);
    Finish(indexChanged);
}

void SlidePanel::Finish(bool indexChanged)
{
    // Unblocks gestures and GoTo; SelectedElementChanged fires only when the index moved.
    m_isAnimating = false;
    if (indexChanged)
        SelectedElementChanged(this);
}

void SlidePanel::OnManipulationStarted(Runtime::Xaml::ManipulationRoutedEventArgs&)
{
    if (m_isAnimating)
        return;
    m_translateX = -PageWidth();
    SetStripX(m_translateX);
    m_previousDirection = 0;
    m_allowSwiping = true;
}

void SlidePanel::OnManipulationDelta(Runtime::Xaml::ManipulationRoutedEventArgs& e)
{
    const double w = PageWidth();
    if (m_isAnimating || w <= 0)
        return;
    // The offset stays between -2w, where the right page fills the view, and 0, where the left
    // page does.
    m_translateX = std::clamp(m_translateX + e.Delta.Translation.x(), -2 * w, 0.0);
    // Drag direction: an offset of -0.8w gives -0.2 and so -1 (left neighbour), -1.2w gives 1
    // (right neighbour), and -w gives 0.
    const int direction = AwayFromZero(-m_translateX / w - 1);
    if (m_itemProvider && direction != m_previousDirection) {
        auto left = direction < 0 ? Item(m_selectedIndex + direction) : nullptr;
        auto right = direction > 0 ? Item(m_selectedIndex + direction) : nullptr;
        // With no neighbour on that side, the strip stops following the finger until the direction
        // changes.
        m_allowSwiping = direction == 0 || (direction < 0 ? left != nullptr : right != nullptr);
        RefreshItems(std::move(left), Item(m_selectedIndex), std::move(right), false);
        m_previousDirection = direction;
    }
    if (m_allowSwiping)
        SetStripX(m_translateX);
}

void SlidePanel::OnManipulationCompleted(Runtime::Xaml::ManipulationRoutedEventArgs&)
{
    const double w = PageWidth();
    if (m_isAnimating || w <= 0)
        return;
    const double d = -StripX() / w - 1;
    // The strip stays within one page of centre, so step is -1, 0 or 1: with d = 0.4, a threshold
    // under 0.4 moves one page, and a larger one truncates to 0 and snaps back.
    const int step = std::abs(d) > m_slideThreshold ? AwayFromZero(d) : int(std::trunc(d));
    GoTo(m_selectedIndex + step, 200);
}

} // namespace Veltrix::UI
