/*
 * Slides one child view into a host over 300 ms while the previous view slides out the opposite
 * way. The animation's direction vector, scaled by the constructor's width and height, gives both
 * start and end offsets. Views are made unpressable while they move and pressable again when their
 * storyboard completes. The flipper keeps the current view and the last two storyboards, so a call
 * reads and replaces m_currentElement.
 */
#include "Parlora/Veltrix/UI/ViewFlipper.h"

#include "platform/UI/Animations/AnimationHelper.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Storyboard.h"

namespace Veltrix::UI {

using Animations::AnimationHelper;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

constexpr int Duration = 300;

QPointF DirectionOf(ViewFlipper::Animation animation)
{
    switch (animation) {
    case ViewFlipper::Animation::FromLeft: return {-1, 0};
    case ViewFlipper::Animation::FromRight: return {1, 0};
    case ViewFlipper::Animation::FromTop: return {0, -1};
    case ViewFlipper::Animation::FromBottom: return {0, 1};
    // None gives (0, 0), so the incoming view starts at its resting place and nothing visibly
    // slides.
    default: return {0, 0};
    }
}

} // namespace

ViewFlipper::ViewFlipper(QQuickItem* target, float width, float height)
    : m_target(target), m_xOffset(width), m_yOffset(height)
{
}

void ViewFlipper::SetCurrentView(QQuickItem* view)
{
    m_currentElement = view;
    if (view)
        Element::SetVisibility(view, Visibility::Visible);
}

void ViewFlipper::FlipToView(QQuickItem* element, Animation animation)
{
    const QPointF d = DirectionOf(animation);
    Element::SetVisibility(element, Visibility::Visible);
    // The incoming view is unpressable until its storyboard's Completed handler below turns
    // presses back on.
    Element::SetHitTestVisible(element, false);
    // The incoming view is drawn above the outgoing one, which gets z-index 1, so it covers it as
    // it slides in.
    Runtime::Xaml::Canvas::SetZIndex(element, 2);
    // Example: FromLeft with width 400 gives d = (-1, 0), so the view starts at x = -400 and moves
    // to 0.
    m_in = AnimationHelper::CreateTranslateAnimation(element, float(m_xOffset * d.x()), float(m_yOffset * d.y()), 0, 0,
                                                     Duration, Animations::EasingFunction::Linear,
                                                     Animations::EasingFunction::Linear, false, true);
    // A guarded pointer, so the handler does nothing if the view is deleted before the animation
    // ends.
    QPointer<QQuickItem> incoming(element);
    m_in->Completed.connect([incoming] {
        if (incoming)
            Element::SetHitTestVisible(incoming, true);
    });
    // Skipped when there is no current view, or when flipping to the view already shown, so that
    // view is never collapsed.
    if (QPointer<QQuickItem> outgoing = m_currentElement; outgoing && outgoing != element) {
        Element::SetHitTestVisible(outgoing, false);
        Runtime::Xaml::Canvas::SetZIndex(outgoing, 1);
        // It moves opposite to the incoming view: for FromLeft with width 400 it goes from 0 to x
        // = +400.
        m_out = AnimationHelper::CreateTranslateAnimation(outgoing, 0, 0, float(-m_xOffset * d.x()), float(-m_yOffset * d.y()),
                                                          Duration);
        m_out->Completed.connect([outgoing] {
            if (!outgoing)
                return;
            Element::SetHitTestVisible(outgoing, true);
            Element::SetVisibility(outgoing, Visibility::Collapsed);
        });
    }
    m_in->Begin();
    m_currentElement = element;
}

} // namespace Veltrix::UI
