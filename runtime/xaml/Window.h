#pragma once

#include <QSizeF>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

class QQuickWindow;

namespace Runtime::Xaml {

class Grid;
class PointerRouter;

struct BackRequestedEventArgs {
    bool Handled = false;
};

// The app's window as the pages see it: a root panel filling it, its size and
// visibility, and the back key. UI thread only.
//
// The back key is Esc, Backspace while no text field has focus, and the mouse's Back
// button; a request that a handler marks handled swallows the key.
// Visibility follows the desktop: a minimised or hidden window is not visible.
// The window routes its pointer input to its elements (PointerRouter) and raises the
// layout events after each frame's layout (LayoutEvents). What a handler of the back
// key, size or visibility throws goes to the unhandled-exception entry.
class Window {
public:
    // Wraps `window` and becomes the current window; the root panel is created in it.
    explicit Window(QQuickWindow& window);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window of the running app (the last one created that still exists), or null.
    static Window* Current();

    QQuickWindow& Native() const { return m_window; }
    // The root panel: one star cell filling the window.
    Grid& Content() const { return *m_content; }
    QSizeF Size() const;
    bool Visible() const { return m_visible; }

    // What the back key does: closes the top popup of Qt Quick's own open in the window
    // (a dialog is rejected), else raises BackRequested; true when either took the key.
    bool RequestBack();

    // How desktop portals name this window as the parent of the dialogs they show for the
    // app: "x11:<window id in hex>" on X11; empty elsewhere (a Wayland handle would have to
    // be exported first, and portals take an empty one).
    std::string PortalHandle() const;
    // The current window's handle, or empty when there is no window.
    static std::string CurrentPortalHandle();

    boost::signals2::signal<void(BackRequestedEventArgs& e)> BackRequested;
    boost::signals2::signal<void(QSizeF newSize)> SizeChanged;
    boost::signals2::signal<void(bool visible)> VisibilityChanged;

private:
    class InputFilter;

    void UpdateVisibility();
    void UpdateSize();

    QQuickWindow& m_window;
    std::unique_ptr<Grid> m_content;
    std::unique_ptr<InputFilter> m_filter;
    std::unique_ptr<PointerRouter> m_router;
    QSizeF m_size;
    bool m_visible = false;
    Window* m_previous = nullptr;
};

} // namespace Runtime::Xaml
