#include "runtime/xaml/Window.h"

#include "runtime/threading/UiThread.h"
#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/KeyboardFocus.h"
#include "runtime/xaml/LayoutEvents.h"
#include "runtime/xaml/PointerRouter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace Runtime::Xaml {

namespace {

Window* CurrentWindow = nullptr;   // UI thread only

bool TextFieldHasFocus(const QQuickWindow& window)
{
    const QQuickItem* focus = window.activeFocusItem();
    return focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
}

// The top popup of Qt Quick's own open in the window (a combo box's list, a dialog of
// Qt Quick Dialogs), or null. Its item sits in the window's overlay while it is open.
QObject* TopQuickPopup(const QQuickWindow& window)
{
    const QQuickItem* content = window.contentItem();
    if (!content)
        return nullptr;
    for (const QQuickItem* layer : content->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const QList<QQuickItem*> items = layer->childItems();
        for (auto item = items.crbegin(); item != items.crend(); ++item)
            if ((*item)->isVisible() && (*item)->inherits("QQuickPopupItem"))
                return (*item)->parent();   // the popup owns its item
    }
    return nullptr;
}

bool IsShown(const QQuickWindow& window)
{
    const auto visibility = window.visibility();
    return visibility != QWindow::Hidden && visibility != QWindow::Minimized;
}

} // namespace

// Sees the window's input before its items do: the back key, then the keyboard's focus
// (while no Qt Quick popup of the window's own has the keys).
class Window::InputFilter : public QObject {
public:
    explicit InputFilter(Window& owner) : m_owner(owner), m_focus(owner.m_window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (IsBackKey(*event)) {
            bool handled = false;
            InvokeReportingFailure([&] { handled = m_owner.RequestBack(); });
            return handled;
        }
        if (event->type() == QEvent::MouseButtonPress)
            m_focus.PointerPressed();
        if (event->type() == QEvent::KeyRelease)
            m_focus.KeyReleased(static_cast<const QKeyEvent&>(*event));
        if (event->type() == QEvent::FocusOut)
            m_focus.ForgetHeldKeys();
        if (event->type() == QEvent::KeyPress && !TopQuickPopup(m_owner.m_window)) {
            bool taken = false;
            InvokeReportingFailure([&] { taken = m_focus.TakeKey(static_cast<const QKeyEvent&>(*event)); });
            return taken;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool IsBackKey(const QEvent& event) const
    {
        if (event.type() == QEvent::MouseButtonPress)
            return static_cast<const QMouseEvent&>(event).button() == Qt::BackButton;
        if (event.type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Escape || key == Qt::Key_Back ||
               (key == Qt::Key_Backspace && !TextFieldHasFocus(m_owner.m_window));
    }

    Window& m_owner;
    KeyboardFocus m_focus;
};

Window::Window(QQuickWindow& window)
    : m_window(window), m_content(std::make_unique<Grid>()), m_filter(std::make_unique<InputFilter>(*this)),
      m_router(std::make_unique<PointerRouter>(window)), m_previous(CurrentWindow)
{
    AssertUiThread();
    m_content->setParentItem(window.contentItem());
    m_window.installEventFilter(m_filter.get());
    QObject::connect(&m_window, &QWindow::widthChanged, m_filter.get(), [this] { UpdateSize(); });
    QObject::connect(&m_window, &QWindow::heightChanged, m_filter.get(), [this] { UpdateSize(); });
    QObject::connect(&m_window, &QWindow::visibilityChanged, m_filter.get(), [this] { UpdateVisibility(); });
    // Emitted on the UI thread after the frame's layout (polish), before it is drawn.
    QObject::connect(&m_window, &QQuickWindow::afterAnimating, m_filter.get(), [] { LayoutEvents::RaisePending(); });
    m_size = Size();
    m_content->setSize(m_size);
    m_visible = IsShown(m_window);
    CurrentWindow = this;
}

Window::~Window()
{
    if (CurrentWindow == this)
        CurrentWindow = m_previous;
    m_window.removeEventFilter(m_filter.get());
    m_content->setParentItem(nullptr);
}

Window* Window::Current() { return CurrentWindow; }

std::string Window::PortalHandle() const
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return "x11:" + QString::number(m_window.winId(), 16).toStdString();
}

std::string Window::CurrentPortalHandle()
{
    const Window* window = Current();
    return window ? window->PortalHandle() : std::string();
}

QSizeF Window::Size() const { return QSizeF(m_window.width(), m_window.height()); }

bool Window::RequestBack()
{
    // Such a popup is above every view of ours: the key closes it alone, a dialog as its
    // Cancel button does (its waiter hears the answer).
    if (QObject* popup = TopQuickPopup(m_window)) {
        const bool dialog = popup->metaObject()->indexOfMethod("reject()") >= 0;
        return QMetaObject::invokeMethod(popup, dialog ? "reject" : "close");
    }
    BackRequestedEventArgs args;
    BackRequested(args);
    return args.Handled;
}

void Window::UpdateSize()
{
    const QSizeF size = Size();
    if (size == m_size)
        return;
    m_size = size;
    m_content->setSize(size);
    InvokeReportingFailure([&] { SizeChanged(size); });
}

void Window::UpdateVisibility()
{
    const bool visible = IsShown(m_window);
    if (visible == m_visible)
        return;
    m_visible = visible;
    InvokeReportingFailure([&] { VisibilityChanged(visible); });
}

} // namespace Runtime::Xaml
