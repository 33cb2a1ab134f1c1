#pragma once

#include "runtime/xaml/PointerEvents.h"

#include <QPointer>
#include <QQuickItem>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Runtime::Xaml {

// Base of user controls and templated controls: an item filled by one markup tree (its
// content), whose named elements, visual states and pointer input it handles the way
// XAML does. UI thread only.
//
// Named elements are the markup's objects by objectName, within the control's name
// scope: the names inside a nested control belong to that control.
//
// Pointer input reaches a control the way it reaches every element (PointerRouter):
// the control itself draws nothing and is not hit, its content is. An event whose
// original source lies inside the control is raised on the control's events (sender the
// control) as it passes on its way up, as well as on its element events. With a
// manipulation mode, a press inside the control raises ManipulationStarting, a move
// beyond the drag distance ManipulationStarted and then ManipulationDelta on each move,
// and the release ManipulationCompleted (also after a tap, which comes first, and after
// a cancel). Every handler runs behind a boundary: what it throws goes to the
// unhandled-exception entry, never into Qt.
class Control : public QQuickItem {
    Q_OBJECT

public:
    template <typename Args>
    using Event = boost::signals2::signal<void(Control* sender, Args& e)>;

    explicit Control(QQuickItem* parent = nullptr);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The named element, or null when there is none or it is not a T.
    template <typename T = QQuickItem>
    T* FindName(std::string_view name) const
    {
        return qobject_cast<T*>(FindObject(name));
    }

    // The named element that the code relies on; XamlParseException naming the markup,
    // the element and the type when it is missing or of another type.
    template <typename T = QQuickItem>
    T* GetElement(std::string_view name) const
    {
        QObject* object = FindObject(name);
        if (auto* typed = qobject_cast<T*>(object))
            return typed;
        ThrowMissing(name, object, T::staticMetaObject);
    }

    bool GoToState(std::string_view stateName, bool useTransitions);
    std::string CurrentState(std::string_view groupName) const;

    // The root of the markup or template (null before a template is applied).
    QQuickItem* Content() const { return m_content; }
    // The markup file the content came from (for messages).
    const std::string& ContentSource() const { return m_contentSource; }

    ManipulationModes ManipulationMode() const { return m_manipulationMode; }
    void SetManipulationMode(ManipulationModes mode) { m_manipulationMode = mode; }

    Event<PointerRoutedEventArgs> PointerPressed;
    Event<PointerRoutedEventArgs> PointerMoved;
    Event<PointerRoutedEventArgs> PointerReleased;
    Event<PointerRoutedEventArgs> PointerExited;
    Event<PointerRoutedEventArgs> PointerCanceled;
    Event<PointerRoutedEventArgs> PointerCaptureLost;
    Event<TappedRoutedEventArgs> Tapped;
    Event<ManipulationRoutedEventArgs> ManipulationStarting;
    Event<ManipulationRoutedEventArgs> ManipulationStarted;
    Event<ManipulationRoutedEventArgs> ManipulationDelta;
    Event<ManipulationRoutedEventArgs> ManipulationCompleted;
    // Raised as the control's size changes.
    Event<SizeChangedEventArgs> SizeChanged;
    boost::signals2::signal<void(Control* sender)> Loaded;     // in a window, after its first layout
    boost::signals2::signal<void(Control* sender)> Unloaded;   // left its window

protected:
    // Installs the content: it fills the control, and gives the control its size.
    void SetContent(QQuickItem* content, std::string source);
    void ClearContent();
    // Runs when the control enters a window, before Loaded.
    virtual void OnEnteringWindow() {}

    // Overridable steps of a manipulation; each runs before its event.
    virtual void OnManipulationStarting(ManipulationRoutedEventArgs&) {}
    virtual void OnManipulationStarted(ManipulationRoutedEventArgs&) {}
    virtual void OnManipulationDelta(ManipulationRoutedEventArgs&) {}
    virtual void OnManipulationCompleted(ManipulationRoutedEventArgs&) {}

    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    friend class VisualStateManager;
    friend class PointerRouter;

    struct Gesture {
        std::uint32_t pointerId = 0;
        QPointF startScene;
        QPointF lastScene;
        bool starting = false;   // ManipulationStarting was raised
        bool started = false;    // ManipulationStarted was raised
    };

    QObject* FindObject(std::string_view name) const;
    [[noreturn]] void ThrowMissing(std::string_view name, const QObject* found, const QMetaObject& expected) const;

    // Whether a press inside the control starts a manipulation of it.
    bool Manipulates() const;
    // The steps of a manipulation, driven by the pointer router; a pointer that did not
    // start the control's manipulation is ignored.
    void ManipulationPress(std::uint32_t id, QPointF scenePos);
    void ManipulationMove(std::uint32_t id, QPointF scenePos);
    void ManipulationEnd(std::uint32_t id, QPointF scenePos);
    void RaiseManipulation(Event<ManipulationRoutedEventArgs> Control::*event,
                           void (Control::*step)(ManipulationRoutedEventArgs&), QPointF scenePos);
    QPointF AxesOf(QPointF translation) const;

    QPointer<QQuickItem> m_content;
    std::string m_contentSource;
    ManipulationModes m_manipulationMode = ManipulationModes::System;
    std::optional<Gesture> m_gesture;
};

} // namespace Runtime::Xaml
