#pragma once

class QQuickItem;

namespace Runtime::Xaml {

// The events that follow a layout pass: SizeChanged of each element whose size changed,
// Loaded of each element that entered a window, then LayoutUpdated. The panels and the
// elements note what happened while the pass ran; RaisePending raises it afterwards,
// each handler separately, a throwing one reported as an unhandled exception. The app's
// window raises them after every frame's layout, the test fixture after its passes.
// UI thread only.
class LayoutEvents {
public:
    // The element's size changed (SizeChanged follows, once for the pass).
    static void SizeChanging(QQuickItem& element);
    // The element (a control, or one with element events) entered a window.
    static void Entered(QQuickItem& element);
    // A panel arranged its children.
    static void Arranged();
    // The element has element events: LayoutUpdated reaches it.
    static void Listen(QQuickItem& element);

    // Raises what the passes since the last call left pending; true when anything was.
    static bool RaisePending();
};

} // namespace Runtime::Xaml
