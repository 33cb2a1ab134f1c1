#pragma once

// What every XAML element has beyond a Qt Quick item: a margin and alignments that the
// panels honour, grid cell placement, hit-test visibility and the XAML visibility
// values. In markup they are attached properties of `Xaml`:
//
//     import Runtime.Xaml 1.0
//     Image { Xaml.row: 1; Xaml.columnSpan: 2; Xaml.margin: 10; Xaml.hitTestVisible: false }
//
// In C++ the static members of Element, Grid and Canvas read and write them.

#include "runtime/xaml/FlowDirection.h"
#include "runtime/xaml/Thickness.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>
#include <vector>

class QQuickItem;

namespace Runtime::Xaml {

enum class Visibility { Visible, Collapsed };

class ElementAttached;
class ElementEvents;

// Attaching type of the `Xaml.*` attached properties, and the C++ access to them.
class Element : public QObject {
    Q_OBJECT
    QML_ATTACHED(ElementAttached)

public:
    // Placement of an element inside the space its panel gives it, on either axis:
    // Start is left or top, End right or bottom; Stretch fills the space.
    enum Alignment { Stretch, Start, Center, End };
    Q_ENUM(Alignment)
    // FlowDirection in markup: `Xaml.flowDirection: Xaml.RightToLeft`.
    enum Flow { LeftToRight, RightToLeft };
    Q_ENUM(Flow)

    static ElementAttached* qmlAttachedProperties(QObject* object);
    // The element's attached properties, created on first use.
    static ElementAttached& Properties(QQuickItem* element);
    // The element's attached properties when it has any, else null.
    static ElementAttached* FindProperties(const QQuickItem* element);

    // Sizes the element as XAML's Width and Height do: the panel keeps this size from now
    // on, also when it equals the size the panel last gave the element or the size its
    // content asks for.
    static void SetSize(QQuickItem* element, QSizeF size);
    // Whether the element's width and height are its own, as XAML's Width and Height (a
    // style that sets them says so): the panels keep an own length whatever the element's
    // content asks for, and never stretch it. Of other lengths the panels tell which are
    // the element's own from its implicit size (Panel::DesiredSize).
    static void SetOwnLengths(QQuickItem* element, bool width, bool height);
    static void SetMargin(QQuickItem* element, Thickness margin);
    static Thickness Margin(QQuickItem* element);
    static void SetHorizontalAlignment(QQuickItem* element, Alignment alignment);
    static void SetVerticalAlignment(QQuickItem* element, Alignment alignment);

    // An element that is not hit-test visible, and everything inside it, never becomes
    // the original source of a pointer event and lets presses through to what lies
    // below it.
    static void SetHitTestVisible(QQuickItem* element, bool visible);
    static bool IsHitTestVisible(const QQuickItem* element);
    // Whether the element and all its ancestors are hit-test visible.
    static bool IsHitTestVisibleInTree(const QQuickItem* element);

    // The direction the element's layout and text flow in. It is inherited: an element
    // without one of its own flows as its parent does (left to right at the root). Right
    // to left mirrors the panels' arrangement (the first grid column on the right, a
    // horizontal stack from the right, Start alignment on the right) and the alignment
    // of texts (Qt's layout mirroring).
    static void SetFlowDirection(QQuickItem* element, FlowDirection direction);
    static FlowDirection GetFlowDirection(const QQuickItem* element);
    static bool IsRightToLeft(const QQuickItem* element) { return GetFlowDirection(element) == FlowDirection::RightToLeft; }

    // Clips the element (its drawing, its children and where it is hit) to a rectangle in
    // its own coordinates, or to nothing (an empty rectangle hides it); none removes the
    // clip. Panels, controls and bitmaps clip to any rectangle, other items to their
    // bounds.
    static void SetClip(QQuickItem* element, std::optional<QRectF> clip);
    static std::optional<QRectF> Clip(const QQuickItem* element);
    // The rectangle an item clips to: its clip, else `bounds` (for clipRect overrides).
    static QRectF ClipRect(const QQuickItem& element, QRectF bounds);

    // The element's routed pointer events, size, layout and load events, created on
    // first use; FindEvents is null while nobody asked for them.
    static ElementEvents& Events(QQuickItem* element);
    static ElementEvents* FindEvents(const QQuickItem* element);

    // Collapsed elements are not drawn and take no space in the panels.
    static void SetVisibility(QQuickItem* element, Visibility visibility);
    static Visibility GetVisibility(const QQuickItem* element);

    // The element's children in drawing order (the order of the XAML Children list).
    static std::vector<QQuickItem*> Children(const QQuickItem* panel);
    // Adds a child created in code at the end of the panel's children (drawn above the
    // others); the panel keeps it alive until it is removed. Markup-created children
    // belong to their markup and are never passed here.
    static void AppendChild(QQuickItem* panel, std::shared_ptr<QQuickItem> child);
    static void InsertChild(QQuickItem* panel, std::size_t index, std::shared_ptr<QQuickItem> child);
    // Takes the element out of its parent panel (no effect without one). A child added
    // in code is released by the panel once the event being handled is over; a markup
    // child stays with its markup, undrawn.
    static void RemoveFromParent(QQuickItem* element);
    static void ClearChildren(QQuickItem* panel);

private:
    static std::shared_ptr<QQuickItem> TakeOwnedChild(QQuickItem* panel, QQuickItem* child);
    // Drops the reference on the next turn of the event loop.
    static void ReleaseLater(std::shared_ptr<QQuickItem> element);
};

// The per-element values behind `Xaml.*`. Panels watch LayoutChanged.
class ElementAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(int row READ Row WRITE SetRow NOTIFY LayoutChanged)
    Q_PROPERTY(int column READ Column WRITE SetColumn NOTIFY LayoutChanged)
    Q_PROPERTY(int rowSpan READ RowSpan WRITE SetRowSpan NOTIFY LayoutChanged)
    Q_PROPERTY(int columnSpan READ ColumnSpan WRITE SetColumnSpan NOTIFY LayoutChanged)
    Q_PROPERTY(qreal margin READ UniformMargin WRITE SetUniformMargin NOTIFY LayoutChanged)
    Q_PROPERTY(qreal leftMargin READ LeftMargin WRITE SetLeftMargin NOTIFY LayoutChanged)
    Q_PROPERTY(qreal topMargin READ TopMargin WRITE SetTopMargin NOTIFY LayoutChanged)
    Q_PROPERTY(qreal rightMargin READ RightMargin WRITE SetRightMargin NOTIFY LayoutChanged)
    Q_PROPERTY(qreal bottomMargin READ BottomMargin WRITE SetBottomMargin NOTIFY LayoutChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment horizontalAlignment READ HorizontalAlignment
                   WRITE SetHorizontalAlignment NOTIFY LayoutChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment verticalAlignment READ VerticalAlignment
                   WRITE SetVerticalAlignment NOTIFY LayoutChanged)
    Q_PROPERTY(bool hitTestVisible READ HitTestVisible WRITE SetHitTestVisible NOTIFY HitTestVisibleChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Flow flowDirection READ EffectiveFlow WRITE SetFlow NOTIFY LayoutChanged)

public:
    explicit ElementAttached(QObject* element);
    ~ElementAttached() override;

    int Row() const { return m_row; }
    void SetRow(int row) { SetLayoutValue(m_row, std::max(0, row)); }
    int Column() const { return m_column; }
    void SetColumn(int column) { SetLayoutValue(m_column, std::max(0, column)); }
    int RowSpan() const { return m_rowSpan; }
    void SetRowSpan(int span) { SetLayoutValue(m_rowSpan, std::max(1, span)); }
    int ColumnSpan() const { return m_columnSpan; }
    void SetColumnSpan(int span) { SetLayoutValue(m_columnSpan, std::max(1, span)); }

    Thickness Margin() const { return m_margin; }
    void SetMargin(Thickness margin);
    void SetUniformMargin(qreal all) { SetMargin(Thickness::Uniform(all)); }
    qreal UniformMargin() const { return m_margin.Left; }   // reads back a uniform margin
    qreal LeftMargin() const { return m_margin.Left; }
    void SetLeftMargin(qreal v) { SetLayoutValue(m_margin.Left, v); }
    qreal TopMargin() const { return m_margin.Top; }
    void SetTopMargin(qreal v) { SetLayoutValue(m_margin.Top, v); }
    qreal RightMargin() const { return m_margin.Right; }
    void SetRightMargin(qreal v) { SetLayoutValue(m_margin.Right, v); }
    qreal BottomMargin() const { return m_margin.Bottom; }
    void SetBottomMargin(qreal v) { SetLayoutValue(m_margin.Bottom, v); }

    Element::Alignment HorizontalAlignment() const { return m_horizontal; }
    void SetHorizontalAlignment(Element::Alignment a) { SetLayoutValue(m_horizontal, a); }
    Element::Alignment VerticalAlignment() const { return m_vertical; }
    void SetVerticalAlignment(Element::Alignment a) { SetLayoutValue(m_vertical, a); }

    bool HitTestVisible() const { return m_hitTestVisible; }
    void SetHitTestVisible(bool visible);

    Element::Flow EffectiveFlow() const;
    void SetFlow(Element::Flow flow);

signals:
    void LayoutChanged();
    void HitTestVisibleChanged();

private:
    friend class Element;
    friend class Panel;

    template <typename T>
    void SetLayoutValue(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        emit LayoutChanged();
    }

    int m_row = 0;
    int m_column = 0;
    int m_rowSpan = 1;
    int m_columnSpan = 1;
    Thickness m_margin;
    Element::Alignment m_horizontal = Element::Stretch;
    Element::Alignment m_vertical = Element::Stretch;
    bool m_hitTestVisible = true;
    std::optional<Element::Flow> m_flow;   // none: as the parent flows
    std::optional<QRectF> m_clip;
    // The width and height the panel gave the element at the last layout (negative when
    // it left them to the element).
    qreal m_placedWidth = -1;
    qreal m_placedHeight = -1;
    // The element's own width and height (Element::SetOwnLengths).
    bool m_ownWidth = false;
    bool m_ownHeight = false;
    // Children added in code, kept alive while they sit in this panel.
    std::vector<std::shared_ptr<QQuickItem>> m_ownedChildren;
    std::unique_ptr<ElementEvents> m_events;
};

} // namespace Runtime::Xaml
