#pragma once

#include "runtime/xaml/UserControl.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace Runtime::Xaml {
class Grid;
class Storyboard;
} // namespace Runtime::Xaml

namespace Veltrix::UI {

class ISlidePanelItemProvider;

// A horizontal pager: asks its provider for the page at an index and keeps only the
// previous, current and next pages in a strip of three columns that follows the finger
// towards an existing neighbour. A drag past SlideThreshold of a page moves one page on
// release (200 ms), a shorter one snaps back. UI thread only.
class SlidePanel : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    explicit SlidePanel(QQuickItem* parent = nullptr);
    ~SlidePanel() override;

    // The provider stays with the caller; null shows no pages.
    void SetItemProvider(ISlidePanelItemProvider* provider);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index) { GoTo(index, 0); }
    QQuickItem* SelectedElement() const;
    void SetClipToBounds(bool clip);
    double SlideThreshold() const { return m_slideThreshold; }
    void SetSlideThreshold(double threshold) { m_slideThreshold = threshold; }

    void MoveToNext(bool immediately) { GoTo(m_selectedIndex + 1, immediately ? 0 : 300); }
    void MoveToPrevious(bool immediately) { GoTo(m_selectedIndex - 1, immediately ? 0 : 300); }
    // Moves to the page at `index` over `duration` ms (at once for 0); does nothing while
    // a page change runs.
    void GoTo(int index, int duration = 200);
    bool IsAnimating() const { return m_isAnimating; }
    // The strip's offset (-width shows the current page).
    double StripX() const;

    boost::signals2::signal<void(SlidePanel* sender)> SelectedElementChanged;

protected:
    void OnManipulationStarted(Runtime::Xaml::ManipulationRoutedEventArgs& e) override;
    void OnManipulationDelta(Runtime::Xaml::ManipulationRoutedEventArgs& e) override;
    void OnManipulationCompleted(Runtime::Xaml::ManipulationRoutedEventArgs& e) override;

private:
    std::shared_ptr<QQuickItem> Item(int index) const;
    void RefreshItems();
    void RefreshItems(std::shared_ptr<QQuickItem> left, std::shared_ptr<QQuickItem> current,
                      std::shared_ptr<QQuickItem> right, bool reset);
    void SetElement(int column, std::shared_ptr<QQuickItem> element);
    void SetStripX(double x);
    double PageWidth() const;
    void Finish(bool indexChanged);

    QQuickItem* m_root = nullptr;
    Runtime::Xaml::Grid* m_content = nullptr;
    ISlidePanelItemProvider* m_itemProvider = nullptr;
    std::shared_ptr<Runtime::Xaml::Storyboard> m_animation;
    int m_selectedIndex = 0;
    double m_translateX = 0;
    bool m_isAnimating = false;
    bool m_clipToBounds = true;
    double m_slideThreshold = 0.15;
    int m_previousDirection = 0;
    bool m_allowSwiping = false;
};

} // namespace Veltrix::UI
