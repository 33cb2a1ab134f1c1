/*
 * Hosts the banner strip's markup and animates it. Two container panels receive banner views, only
 * the clip grid of the shown container is visible, and the banner grid slides vertically between 0
 * (in) and an out position derived from the current layout. The slide-out storyboard raises
 * SlideOutCompleted, which BannerControl uses to swap banners.
 */
#include "ads/BannerStrip.h"

#include "runtime/xaml/RenderTransform.h"

#include <QEasingCurve>

namespace Veltrix::Ads {

using Runtime::Xaml::Element;
using Runtime::Xaml::RenderTransform;
using Runtime::Xaml::Visibility;

BannerStrip::BannerStrip()
{
    InitializeComponent("ms-appx:///ads/BannerStrip.xaml");
    m_layoutRoot = GetElement<QQuickItem>("LayoutRoot");
    m_bannerGridRoot = GetElement<QQuickItem>("BannerGridRoot");
    // The grid starts hidden and parked at the out position of the layout held at construction, so
    // the first slide-in comes from outside.
    Element::SetVisibility(m_bannerGridRoot, Visibility::Collapsed);
    RenderTransform::SetTranslate(m_bannerGridRoot, 0, SlideOutPositionY());
}

BannerStrip::~BannerStrip() = default;

void BannerStrip::SetLayout(const Layout& layout)
{
    m_layout = layout;
    setImplicitWidth(layout.BannerWidth);
    // The implicit size covers banner and label, for example 320 wide by 50 + 20 = 70 high.
    setImplicitHeight(layout.BannerHeight + layout.LabelHeight);
    emit LayoutChanged();
}

double BannerStrip::SlideOutPositionY() const
{
    // Docked at the bottom the strip leaves downwards, else upwards.
    const double height = m_layout.BannerHeight + m_layout.LabelHeight;
    return m_layout.Docked ? height : -height;
}

QQuickItem* BannerStrip::Container(int container) const
{
    return GetElement<QQuickItem>(container == 0 ? "BannerContainer1" : "BannerContainer2");
}

void BannerStrip::SetView(int container, std::shared_ptr<QQuickItem> view)
{
    QQuickItem* panel = Container(container);
    Element::ClearChildren(panel);
    // m_views keeps the view alive while the panel shows it; at() throws for an index outside
    // m_views.
    m_views.at(static_cast<size_t>(container)) = view;
    if (view)
        Element::AppendChild(panel, std::move(view));
}

void BannerStrip::ShowContainer(int container)
{
    // The clip grids hold the containers and paint the banner's backdrop: the hidden one
    // must not cover the one on screen.
    Element::SetVisibility(GetElement<QQuickItem>(container == 0 ? "ClipGrid1" : "ClipGrid2"), Visibility::Visible);
    Element::SetVisibility(GetElement<QQuickItem>(container == 0 ? "ClipGrid2" : "ClipGrid1"), Visibility::Collapsed);
}

void BannerStrip::ShowBannerGrid()
{
    Element::SetVisibility(m_bannerGridRoot, Visibility::Visible);
}

void BannerStrip::SetLayoutVisible(bool visible)
{
    Element::SetVisibility(m_layoutRoot, visible ? Visibility::Visible : Visibility::Collapsed);
}

double BannerStrip::BannerOffset() const
{
    return RenderTransform::Translate(m_bannerGridRoot).Y();
}

std::unique_ptr<Runtime::Xaml::Storyboard> BannerStrip::Slide(double from, double to, QEasingCurve::Type easing)
{
    auto storyboard = std::make_unique<Runtime::Xaml::Storyboard>();
    // The grid is moved to `from` before the storyboard runs, so the animation starts exactly
    // where it says.
    const auto translate = RenderTransform::SetTranslate(m_bannerGridRoot, 0, from);
    storyboard->AddDoubleAnimation(translate.Object(), "y", from, to, SlideDuration, easing);
    return storyboard;
}

void BannerStrip::BeginSlideIn()
{
    StopSlideIn();
    m_slideIn = Slide(SlideOutPositionY(), 0, QEasingCurve::OutCubic);
    m_slideIn->Begin();
}

void BannerStrip::StopSlideIn()
{
    if (m_slideIn)
        m_slideIn->Stop();
}

void BannerStrip::BeginSlideOut()
{
    // A banner that comes while the last one still slides in turns it round where it is.
    StopSlideIn();
    if (m_slideOut)
        m_slideOut->Stop();
    m_slideOut = Slide(BannerOffset(), SlideOutPositionY(), QEasingCurve::InCubic);
    // Only slide-outs report completion; a slide-in needs no follow-up.
    m_slideOut->Completed.connect([this] { SlideOutCompleted(); });
    m_slideOut->Begin();
}

} // namespace Veltrix::Ads
