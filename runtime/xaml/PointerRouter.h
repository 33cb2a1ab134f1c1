#pragma once

#include "runtime/xaml/PointerEvents.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <utility>
#include <map>
#include <set>
#include <vector>

class QMouseEvent;
class QEventPoint;
class QPointingDevice;
class QQuickItem;
class QQuickWindow;
class QTouchEvent;

namespace Runtime::Xaml {

class Control;

// The routed pointer events, as the router names them.
enum class PointerEventKind { Pressed, Moved, Released, Exited, Canceled, CaptureLost };

// Turns a window's mouse and touch input into the routed pointer events of its elements.
// It sees the input before Qt Quick's own delivery and lets it go on unchanged, so Qt
// items in the markup (scroll views, text fields) keep working alongside. UI thread only.
//
// A press hit-tests the window (HitTest) for its original source and raises
// PointerPressed there and on each ancestor until handled; moves (hovering too) raise
// PointerMoved on the element under the pointer and PointerExited on each element it
// left (on all of them when the mouse leaves the window; a lifted finger is simply
// gone); a release raises PointerReleased on the element under it, then Tapped on the
// pressed element when the pointer stayed within the drag distance and is still over
// it. A touch cancel raises PointerCanceled, and a Qt item taking over the grab of a
// pressed pointer (a scroll view starting to drag) raises PointerCaptureLost for the
// mouse or PointerCanceled for touch; the rest of that press is then ignored. Only the
// left mouse button presses. What a handler throws goes to the unhandled-exception
// entry and ends that event's route.
class PointerRouter : public QObject {
public:
    explicit PointerRouter(QQuickWindow& window);
    ~PointerRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Kind = PointerEventKind;
    struct Press {
        PointerDeviceType device = PointerDeviceType::Mouse;
        QPointer<QQuickItem> source;
        QPointer<Control> manipulated;
        QPointF startScene;
        QPointF lastScene;
        bool moved = false;
        bool ended = false;   // canceled or captured away: the rest is ignored
    };

    // Pointers of different devices may share an id.
    using Key = std::pair<PointerDeviceType, std::uint32_t>;

    void OnMouse(const QMouseEvent& event);
    void OnTouch(const QTouchEvent& event);
    void Down(std::uint32_t id, PointerDeviceType device, QPointF scenePos);
    void Move(std::uint32_t id, PointerDeviceType device, QPointF scenePos, bool inContact);
    void Up(std::uint32_t id, PointerDeviceType device, QPointF scenePos);
    void End(Key key, Kind kind, QPointF scenePos);
    void EndAll(PointerDeviceType device, Kind kind);
    void Watch(const QPointingDevice* device);
    void GrabChanged(const QPointingDevice& device, QObject* grabber, int transition, const QEventPoint& point);

    QQuickItem* ElementAt(QPointF scenePos) const;
    static Control* ManipulatedBy(QQuickItem* source);
    // Raises PointerExited on the elements the pointer left for `now`, which it is over.
    void UpdateOver(std::uint32_t id, PointerDeviceType device, QPointF scenePos, QQuickItem* now);
    void Route(Kind kind, PointerRoutedEventArgs& args);
    void RouteTapped(TappedRoutedEventArgs& args);

    QQuickWindow& m_window;
    std::map<Key, Press> m_pressed;
    // The element under each pointer and its ancestors, innermost first.
    std::map<Key, std::vector<QPointer<QQuickItem>>> m_over;
    std::set<const QPointingDevice*> m_watched;
};

} // namespace Runtime::Xaml
