#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QKeyEvent;
class QQuickItem;
class QQuickWindow;

namespace Runtime::Xaml {

// The keyboard of a window's own views. Tab and Shift+Tab move the focus round the
// items of the keyboard scope (the top pop-up, else the page) that take focus by Tab
// and a pointer could press now (shown, enabled, hit-test visible, not faded out); a
// frame shows which one has it (Qt Quick's controls draw their own). Return, Enter and
// Space press the focused item as a click on its middle does (Space on a Qt Quick
// control is the control's own); a held key presses once. An item of the scope can also
// be pressed by a key of its own (SetKey). Keys never reach a focused item outside the
// scope: a scope that changes takes the focus away from the items it leaves out. A Qt
// Quick pop-up open in the window (a dialog, a list) keeps its own keys. The window's
// input filter owns it and hands it the keys. UI thread only.
class KeyboardFocus : public QObject {
    Q_OBJECT

public:
    explicit KeyboardFocus(QQuickWindow& window);
    ~KeyboardFocus() override;

    // The focus of `window`, or null when it has none.
    static KeyboardFocus* Of(const QQuickWindow& window);

    enum class Held { PressesOnce, StepsOn };
    // `key`, pressed with no modifier but Shift or the keypad's, presses `item` as a click on
    // its middle does while the item is in the scope and a pointer could press it, unless a
    // Qt Quick control or a text field has the focus (it keeps its keys). Held, the key
    // presses once, or again with each of the keyboard's repeats (a column's arrow steps
    // on). The keys the window or the focus take first (Esc, Backspace, Tab) cannot be
    // named; a named Return, Enter or Space would take that key from the focused item.
    static void SetKey(QQuickItem& item, Qt::Key key, Held held);

    // Null makes the whole window the scope.
    void SetScope(QQuickItem* scope);
    QQuickItem* Scope() const { return m_scope; }
    // The item that shows the focus frame, for tests; hidden while no item of ours has focus.
    QQuickItem* Frame() const { return m_frame.get(); }

    // Takes the keys above from a key press the window is about to deliver; true when
    // taken (the window delivers it no further).
    bool TakeKey(const QKeyEvent& event);
    // A key let go: its next press is a press again, not a repeat. An X server repeats a
    // held key as a release and a press of the same time; Qt marks them as repeats only
    // when it finds the press already queued behind the release, which a busy
    // connection does not always have.
    void KeyReleased(const QKeyEvent& event);
    // The window lost the keyboard: releases will not come.
    void ForgetHeldKeys() { m_held.clear(); }
    // A pointer press anywhere ends showing the keyboard's focus.
    void PointerPressed();

private:
    QQuickItem* Root() const;
    std::vector<QQuickItem*> InScopeWhere(const std::function<bool(const QQuickItem&)>& takes) const;
    std::vector<QQuickItem*> Chain() const;
    bool Takes(const QQuickItem& item) const;
    bool Pressable(const QQuickItem& item) const;
    QQuickItem* PressedBy(int key) const;
    bool PressNamedItem(const QKeyEvent& event);
    bool InScope(const QQuickItem* item) const;
    void Move(bool forward);
    void Activate(QQuickItem& item);
    void ClearFocus();
    void UpdateFrame();
    // Whether `press` repeats a key held down; a first press is remembered as held.
    bool IsRepeat(const QKeyEvent& press);

    QQuickWindow& m_window;
    QPointer<QQuickItem> m_scope;
    std::unique_ptr<QQuickItem> m_frame;

    std::set<int> m_held;   // activation and named keys pressed and not yet let go
    int m_releasedKey = 0;
    quint64 m_releasedAt = 0;   // the X server's time of that release
    bool m_clicking = false;
};

} // namespace Runtime::Xaml
