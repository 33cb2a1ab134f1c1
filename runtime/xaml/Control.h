#pragma once

#include "runtime/xaml/Element.h"
#include "runtime/xaml/PointerEvents.h"

#include <QColor>
#include <QString>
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
//
// Appearance: every control carries the same vocabulary for its template to bind
// (`control.foreground`, `control.fontSize` ...) and for themes to assign: foreground,
// background and border brush colours, font family, size (pixels) and weight, padding
// and the alignment of the content inside the padding. The control itself draws none
// of it; an invalid colour means none, an empty font family the application's font
// (FontFamily::SetApplicationFont).
class Control : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QColor foreground READ Foreground WRITE SetForeground NOTIFY AppearanceChanged)
    Q_PROPERTY(QColor background READ Background WRITE SetBackground NOTIFY AppearanceChanged)
    Q_PROPERTY(QColor borderBrush READ BorderBrush WRITE SetBorderBrush NOTIFY AppearanceChanged)
    Q_PROPERTY(QString fontFamily READ FontFamily WRITE SetFontFamily NOTIFY AppearanceChanged)
    Q_PROPERTY(qreal fontSize READ FontSize WRITE SetFontSize NOTIFY AppearanceChanged)
    Q_PROPERTY(int fontWeight READ FontWeight WRITE SetFontWeight NOTIFY AppearanceChanged)
    Q_PROPERTY(qreal padding READ UniformPadding WRITE SetUniformPadding NOTIFY AppearanceChanged)
    Q_PROPERTY(qreal leftPadding READ LeftPadding WRITE SetLeftPadding NOTIFY AppearanceChanged)
    Q_PROPERTY(qreal topPadding READ TopPadding WRITE SetTopPadding NOTIFY AppearanceChanged)
    Q_PROPERTY(qreal rightPadding READ RightPadding WRITE SetRightPadding NOTIFY AppearanceChanged)
    Q_PROPERTY(qreal bottomPadding READ BottomPadding WRITE SetBottomPadding NOTIFY AppearanceChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment horizontalContentAlignment READ HorizontalContentAlignment WRITE
                   SetHorizontalContentAlignment NOTIFY AppearanceChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment verticalContentAlignment READ VerticalContentAlignment WRITE
                   SetVerticalContentAlignment NOTIFY AppearanceChanged)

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

    QColor Foreground() const { return m_look.foreground; }
    void SetForeground(QColor color) { Change(m_look.foreground, color); }
    QColor Background() const { return m_look.background; }
    void SetBackground(QColor color) { Change(m_look.background, color); }
    QColor BorderBrush() const { return m_look.borderBrush; }
    void SetBorderBrush(QColor color) { Change(m_look.borderBrush, color); }
    QString FontFamily() const { return m_look.fontFamily; }
    void SetFontFamily(const QString& family) { Change(m_look.fontFamily, family); }
    qreal FontSize() const { return m_look.fontSize; }
    void SetFontSize(qreal pixels) { Change(m_look.fontSize, pixels); }
    // QFont::Weight values: 400 normal, 700 bold.
    int FontWeight() const { return m_look.fontWeight; }
    void SetFontWeight(int weight) { Change(m_look.fontWeight, weight); }
    Thickness Padding() const { return m_look.padding; }
    void SetPadding(Thickness padding) { Change(m_look.padding, padding); }
    qreal UniformPadding() const { return m_look.padding.Left; }   // reads back a uniform padding
    void SetUniformPadding(qreal all) { SetPadding(Thickness::Uniform(all)); }
    qreal LeftPadding() const { return m_look.padding.Left; }
    void SetLeftPadding(qreal v) { Change(m_look.padding.Left, v); }
    qreal TopPadding() const { return m_look.padding.Top; }
    void SetTopPadding(qreal v) { Change(m_look.padding.Top, v); }
    qreal RightPadding() const { return m_look.padding.Right; }
    void SetRightPadding(qreal v) { Change(m_look.padding.Right, v); }
    qreal BottomPadding() const { return m_look.padding.Bottom; }
    void SetBottomPadding(qreal v) { Change(m_look.padding.Bottom, v); }
    Element::Alignment HorizontalContentAlignment() const { return m_look.horizontalContent; }
    void SetHorizontalContentAlignment(Element::Alignment a) { Change(m_look.horizontalContent, a); }
    Element::Alignment VerticalContentAlignment() const { return m_look.verticalContent; }
    void SetVerticalContentAlignment(Element::Alignment a) { Change(m_look.verticalContent, a); }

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

signals:
    void AppearanceChanged();

public:
    // The element's clip (Element::SetClip) where it has one.
    QRectF clipRect() const override;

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

    struct Appearance {
        QColor foreground;
        QColor background;
        QColor borderBrush;
        QString fontFamily;
        qreal fontSize = 14;
        int fontWeight = 400;
        Thickness padding;
        Element::Alignment horizontalContent = Element::Start;
        Element::Alignment verticalContent = Element::Start;
    };

    template <typename T>
    void Change(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit AppearanceChanged();
    }

    Appearance m_look;
    QPointer<QQuickItem> m_content;
    std::string m_contentSource;
    ManipulationModes m_manipulationMode = ManipulationModes::System;
    std::optional<Gesture> m_gesture;
};

} // namespace Runtime::Xaml
