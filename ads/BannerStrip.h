#pragma once

#include "runtime/xaml/Storyboard.h"
#include "runtime/xaml/UserControl.h"

#include <QEasingCurve>
#include <QString>
#include <QUrl>
#include <boost/signals2/signal.hpp>

#include <array>
#include <chrono>
#include <memory>

namespace Veltrix::Ads {

// The banner strip on screen: two clipped containers that take turns holding the banner
// views, the small "ad" label beside the banner, and the slide that brings a new banner
// in (the old one slides out first). Its sizes and label follow the BannerControl that
// owns it. UI thread.
class BannerStrip final : public Runtime::Xaml::UserControl {
    Q_OBJECT
    Q_PROPERTY(double bannerWidth READ BannerWidth NOTIFY LayoutChanged)
    Q_PROPERTY(double bannerHeight READ BannerHeight NOTIFY LayoutChanged)
    Q_PROPERTY(double labelWidth READ LabelWidth NOTIFY LayoutChanged)
    Q_PROPERTY(double labelHeight READ LabelHeight NOTIFY LayoutChanged)
    Q_PROPERTY(bool labelVisible READ LabelVisible NOTIFY LayoutChanged)
    Q_PROPERTY(QUrl labelSource READ LabelSource NOTIFY LayoutChanged)
    Q_PROPERTY(bool docked READ Docked NOTIFY LayoutChanged)
    Q_PROPERTY(bool invisibleClipGrid READ InvisibleClipGrid NOTIFY LayoutChanged)

public:
    static constexpr std::chrono::milliseconds SlideDuration{350};

    BannerStrip();
    ~BannerStrip() override;

    struct Layout {
        double BannerWidth = 320;
        double BannerHeight = 50;
        double LabelWidth = 30;
        double LabelHeight = 20;
        bool LabelVisible = false;
        QUrl LabelSource;
        bool Docked = false;
        bool InvisibleClipGrid = false;
    };
    void SetLayout(const Layout& layout);
    double BannerWidth() const { return m_layout.BannerWidth; }
    double BannerHeight() const { return m_layout.BannerHeight; }
    double LabelWidth() const { return m_layout.LabelWidth; }
    double LabelHeight() const { return m_layout.LabelHeight; }
    bool LabelVisible() const { return m_layout.LabelVisible; }
    QUrl LabelSource() const { return m_layout.LabelSource; }
    bool Docked() const { return m_layout.Docked; }
    bool InvisibleClipGrid() const { return m_layout.InvisibleClipGrid; }

    // Container 0 or 1: its view is replaced (none empties it).
    void SetView(int container, std::shared_ptr<QQuickItem> view);
    bool IsEmpty(int container) const { return m_views.at(static_cast<size_t>(container)) == nullptr; }
    // The container shown; the other is collapsed.
    void ShowContainer(int container);
    void ShowBannerGrid();
    void SetLayoutVisible(bool visible);

    void BeginSlideIn();
    void BeginSlideOut();
    void StopSlideIn();
    // Where the banner grid is now (0 on screen; the slide-out position when out).
    double BannerOffset() const;

    boost::signals2::signal<void()> SlideOutCompleted;

signals:
    void LayoutChanged();

private:
    double SlideOutPositionY() const;
    QQuickItem* Container(int container) const;
    // A new storyboard moving the banner grid from where it is to `to`.
    std::unique_ptr<Runtime::Xaml::Storyboard> Slide(double from, double to, QEasingCurve::Type easing);

    Layout m_layout;
    QQuickItem* m_layoutRoot;
    QQuickItem* m_bannerGridRoot;
    std::array<std::shared_ptr<QQuickItem>, 2> m_views;
    std::unique_ptr<Runtime::Xaml::Storyboard> m_slideIn;
    std::unique_ptr<Runtime::Xaml::Storyboard> m_slideOut;
};

} // namespace Veltrix::Ads
