#pragma once

#include <QPointer>
#include <QQuickItem>

#include <memory>

namespace Runtime::Xaml {
class Storyboard;
}

namespace Veltrix::UI {

// Replaces the view shown in a host by another, sliding the new one in from a side
// (300 ms) while the old one slides out the other way and is then collapsed. Views take
// no presses while they move. UI thread only.
class ViewFlipper {
public:
    enum class Animation { None = 0, FromLeft = 1, FromRight = 2, FromTop = 3, FromBottom = 4 };

    // `width` and `height` are how far a view travels.
    ViewFlipper(QQuickItem* target, float width, float height);

    QQuickItem* CurrentView() const { return m_currentElement; }
    // Shows the view at once.
    void SetCurrentView(QQuickItem* view);
    void FlipToView(QQuickItem* element, Animation animation);

private:
    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_currentElement;
    float m_xOffset;
    float m_yOffset;
    std::shared_ptr<Runtime::Xaml::Storyboard> m_in;
    std::shared_ptr<Runtime::Xaml::Storyboard> m_out;
};

} // namespace Veltrix::UI
