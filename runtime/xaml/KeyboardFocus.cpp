/*
 * Keyboard navigation for one Quick window. Tab and Backtab cycle focus through tab-focusable
 * items inside a scope; Return, Enter, Space and keys given with SetKey press items by sending a
 * left click to the window at the item's middle. A framed rectangle follows the focused item.
 * TakeKey gets each key press and says whether it used it; KeyReleased must see releases for
 * repeat detection, and PointerPressed pointer presses, which drop the focus while the frame
 * shows.
 */
#include "runtime/xaml/KeyboardFocus.h"

#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Markup.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>

namespace Runtime::Xaml {

namespace {

// Dynamic properties: the first is set on the window, the other two on items given a key.
constexpr char PropertyName[] = "mimbletKeyboardFocus";
constexpr char KeyPropertyName[] = "mimbletKey";
constexpr char KeyStepsPropertyName[] = "mimbletKeySteps";
// The frame reaches this far past each side: an item of 100x40 at (10,10) gets a frame of 106x46
// at (7,7).
constexpr double FrameOutset = 3;

bool IsText(const QQuickItem& item) { return item.inherits("QQuickTextInput") || item.inherits("QQuickTextEdit"); }

// Qt Quick's controls show their own focus and take Space themselves.
bool DrawsOwnFocus(const QQuickItem& item) { return item.inherits("QQuickControl") || IsText(item); }

bool IsActivation(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

bool FadedOut(const QQuickItem& item)
{
    // An item under a fully transparent ancestor stays visible to Qt but shows nothing.
    for (const QQuickItem* at = &item; at; at = at->parentItem())
        if (at->opacity() <= 0.0)
            return true;
    return false;
}

void Collect(QQuickItem* item, const std::function<bool(const QQuickItem&)>& takes, std::vector<QQuickItem*>& into)
{
    // A hidden or disabled item hides its whole subtree; items come depth-first in child order,
    // which is the Tab order.
    if (!item->isVisible() || !item->isEnabled())
        return;
    if (takes(*item))
        into.push_back(item);
    for (QQuickItem* child : item->childItems())
        Collect(child, takes, into);
}

void SendMouse(QQuickWindow& window, QEvent::Type type, QPointF at)
{
    // The press holds the left button and the release none; sendEvent delivers at once, through
    // the window's own pointer handling.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, at, window.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

KeyboardFocus::KeyboardFocus(QQuickWindow& window) : m_window(window)
{
    AssertUiThread();
    std::unique_ptr<QObject> frame = Markup::CreateInline(
        "import QtQuick\nRectangle { color: \"transparent\"; border.color: \"#1e6fd9\"; border.width: 3; radius: 8; "
        "visible: false; enabled: false; z: 1000000 }\n");
    m_frame.reset(qobject_cast<QQuickItem*>(frame.get()));
    frame.release();   // m_frame owns it
    // Parented to the content item, in whose coordinates UpdateFrame places it.
    m_frame->setParentItem(window.contentItem());
    m_window.setProperty(PropertyName, QVariant::fromValue<QObject*>(this));
    connect(&m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocus::UpdateFrame);
    // Emitted on the UI thread once a frame: the frame follows an item that moves.
    connect(&m_window, &QQuickWindow::afterAnimating, this, &KeyboardFocus::UpdateFrame);
}

KeyboardFocus::~KeyboardFocus()
{
    // Only the registered instance clears the property; a later one on the same window keeps its
    // own.
    if (Of(m_window) == this)
        m_window.setProperty(PropertyName, QVariant());
}

KeyboardFocus* KeyboardFocus::Of(const QQuickWindow& window)
{
    return qobject_cast<KeyboardFocus*>(window.property(PropertyName).value<QObject*>());
}

void KeyboardFocus::SetKey(QQuickItem& item, Qt::Key key, Held held)
{
    item.setProperty(KeyPropertyName, static_cast<int>(key));
    item.setProperty(KeyStepsPropertyName, held == Held::StepsOn);
}

void KeyboardFocus::SetScope(QQuickItem* scope)
{
    m_scope = scope;
    const QQuickItem* focus = m_window.activeFocusItem();
    // Focus left outside the new scope is dropped; a null scope means the whole content item.
    if (focus && focus != m_window.contentItem() && !InScope(focus))
        ClearFocus();
    UpdateFrame();
}

bool KeyboardFocus::TakeKey(const QKeyEvent& event)
{
    const int key = event.key();
    // Shift and keypad do not count as modifiers, so Ctrl or Alt make a key pass through.
    const bool plain = !(event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && plain) {
        // Backtab always goes back, and so does Shift+Tab.
        Move(key == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (plain && PressNamedItem(event))
        return true;
    QQuickItem* focus = m_window.activeFocusItem();
    if (!focus || focus == m_window.contentItem())
        return false;
    if (!InScope(focus)) {
        ClearFocus();
        return true;   // the key would reach an item hidden under the scope
    }
    if (!IsActivation(key) || !plain || !focus->activeFocusOnTab() || IsText(*focus))
        return false;
    if (IsRepeat(event))
        return true;   // a held key presses once
    // Space on a Qt Quick control goes to the control itself; Return and Enter still press it
    // here.
    if (key == Qt::Key_Space && DrawsOwnFocus(*focus))
        return false;
    // A focused item that can no longer be pressed swallows the key without a click.
    if (Takes(*focus))
        Activate(*focus);
    return true;
}

void KeyboardFocus::KeyReleased(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return;
    m_held.erase(event.key());
    m_releasedKey = event.key();
    m_releasedAt = event.timestamp();
}

bool KeyboardFocus::IsRepeat(const QKeyEvent& press)
{
    // A press with the same key and timestamp as the last release counts as a repeat, as when a
    // held key arrives as release/press pairs.
    const bool repeatOfRelease = press.key() == m_releasedKey && m_releasedAt != 0 && press.timestamp() == m_releasedAt;
    // Also marks the key held until KeyReleased sees it.
    const bool held = !m_held.insert(press.key()).second;
    return press.isAutoRepeat() || held || repeatOfRelease;
}

void KeyboardFocus::PointerPressed()
{
    // m_clicking keeps the clicks of Activate from clearing focus.
    if (!m_clicking && m_frame->isVisible())
        ClearFocus();
}

QQuickItem* KeyboardFocus::Root() const
{
    return m_scope ? m_scope.data() : m_window.contentItem();
}

std::vector<QQuickItem*> KeyboardFocus::InScopeWhere(const std::function<bool(const QQuickItem&)>& takes) const
{
    std::vector<QQuickItem*> found;
    if (QQuickItem* root = Root())
        Collect(root, takes, found);
    return found;
}

std::vector<QQuickItem*> KeyboardFocus::Chain() const
{
    return InScopeWhere([this](const QQuickItem& item) { return Takes(item); });
}

bool KeyboardFocus::Takes(const QQuickItem& item) const
{
    return item.activeFocusOnTab() && Pressable(item);
}

bool KeyboardFocus::Pressable(const QQuickItem& item) const
{
    // The frame itself, items of zero size and items hit-test invisible anywhere up the tree are
    // never pressed.
    return &item != m_frame.get() && item.isVisible() && item.isEnabled() && item.width() > 0 && item.height() > 0 &&
           Element::IsHitTestVisibleInTree(&item) && !FadedOut(item) && InScope(&item);
}

bool KeyboardFocus::PressNamedItem(const QKeyEvent& event)
{
    const QQuickItem* focus = m_window.activeFocusItem();
    // While a control or text field has focus, named keys reach it, so typing a letter presses
    // nothing.
    if (focus && DrawsOwnFocus(*focus))
        return false;
    QQuickItem* named = PressedBy(event.key());
    if (!named)
        return false;
    const bool repeat = IsRepeat(event);   // and it remembers the key as held
    // A held key presses once unless its item was set with Held::StepsOn.
    if (!repeat || named->property(KeyStepsPropertyName).toBool())
        Activate(*named);
    return true;
}

QQuickItem* KeyboardFocus::PressedBy(int key) const
{
    const std::vector<QQuickItem*> named = InScopeWhere([this, key](const QQuickItem& item) {
        const QVariant own = item.property(KeyPropertyName);
        return own.isValid() && own.toInt() == key && Pressable(item);
    });
    // Of several items with the key, the first in tree order is pressed.
    return named.empty() ? nullptr : named.front();
}

bool KeyboardFocus::InScope(const QQuickItem* item) const
{
    const QQuickItem* root = Root();
    // With no root, nothing is in scope.
    return root && (item == root || root->isAncestorOf(item));
}

void KeyboardFocus::Move(bool forward)
{
    const std::vector<QQuickItem*> chain = Chain();
    if (chain.empty())
        return;
    const auto at = std::find(chain.begin(), chain.end(), m_window.activeFocusItem());
    const auto count = static_cast<std::ptrdiff_t>(chain.size());
    std::ptrdiff_t next = 0;
    if (at == chain.end())
        next = forward ? 0 : count - 1;
    else
        next = ((at - chain.begin()) + (forward ? 1 : count - 1)) % count;
    chain[static_cast<std::size_t>(next)]->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// The press and release land where a pointer would: on what is drawn over the item's middle.
void KeyboardFocus::Activate(QQuickItem& item)
{
    const QPointF middle = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    // Set while the synthetic clicks are delivered, so PointerPressed ignores them.
    m_clicking = true;
    SendMouse(m_window, QEvent::MouseButtonPress, middle);
    SendMouse(m_window, QEvent::MouseButtonRelease, middle);
    m_clicking = false;
}

void KeyboardFocus::ClearFocus()
{
    // The content item itself is left alone.
    if (QQuickItem* focus = m_window.activeFocusItem(); focus && focus != m_window.contentItem())
        focus->setFocus(false);
    UpdateFrame();
}

void KeyboardFocus::UpdateFrame()
{
    const QQuickItem* focus = m_window.activeFocusItem();
    // No frame for items that draw their own focus or could not be pressed now.
    const bool shown = focus && focus != m_window.contentItem() && !DrawsOwnFocus(*focus) && Takes(*focus);
    if (!shown) {
        m_frame->setVisible(false);
        return;
    }
    const QRectF bounds = focus->mapRectToItem(m_window.contentItem(), QRectF(0, 0, focus->width(), focus->height()));
    m_frame->setPosition(bounds.topLeft() - QPointF(FrameOutset, FrameOutset));
    m_frame->setSize(bounds.size() + QSizeF(2 * FrameOutset, 2 * FrameOutset));
    m_frame->setVisible(true);
}

} // namespace Runtime::Xaml
