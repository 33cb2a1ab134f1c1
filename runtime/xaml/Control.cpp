#include "runtime/xaml/Control.h"

#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/LayoutEvents.h"
#include "runtime/xaml/VisualStateManager.h"
#include "runtime/xaml/XamlParseException.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Runtime::Xaml {

namespace {

// Depth-first search of the object tree below `object` for `name`, not entering nested
// controls (their names are their own).
QObject* FindInScope(QObject* object, const QString& name)
{
    for (QObject* child : object->children()) {
        if (child->objectName() == name)
            return child;
        if (qobject_cast<Control*>(child))
            continue;
        if (QObject* found = FindInScope(child, name))
            return found;
    }
    return nullptr;
}

double DragDistance() { return QGuiApplication::styleHints()->startDragDistance(); }

} // namespace

Control::Control(QQuickItem* parent) : QQuickItem(parent)
{
    // A control that names no font family draws in the application's font: its look
    // changes with it.
    connect(&FontFamily::Instance(), &FontFamily::ApplicationFontChanged, this, &Control::AppearanceChanged);
}

// The content goes first: its bindings use a context that the control also owns.
Control::~Control() { ClearContent(); }

QObject* Control::FindObject(std::string_view name) const
{
    if (!m_content || name.empty())
        return nullptr;
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (m_content->objectName() == wanted)
        return m_content;
    return FindInScope(m_content, wanted);
}

void Control::ThrowMissing(std::string_view name, const QObject* found, const QMetaObject& expected) const
{
    const std::string markup = m_contentSource.empty() ? std::string("(no markup)") : m_contentSource;
    if (!found)
        throw XamlParseException("Markup " + markup + " has no element named '" + std::string(name) + "'");
    throw XamlParseException("Element '" + std::string(name) + "' of markup " + markup + " is a " +
                             found->metaObject()->className() + ", not a " + expected.className());
}

bool Control::GoToState(std::string_view stateName, bool useTransitions)
{
    return VisualStateManager::GoToState(*this, stateName, useTransitions);
}

std::string Control::CurrentState(std::string_view groupName) const
{
    return VisualStateManager::CurrentState(*this, groupName);
}

void Control::SetContent(QQuickItem* content, std::string source)
{
    ClearContent();
    m_content = content;
    m_contentSource = std::move(source);
    if (!content)
        return;
    // Without an implicit size of its own, the template's declared size stands in. Read it
    // now: once the control sizes its content, that size is the control's own, and
    // following it would make a styled width look like a natural one to the panels
    // (which then size the control to its picture the next time the picture loads).
    const QSizeF declared = content->size();
    const auto followContent = [this, declared] {
        if (!m_content)
            return;
        const double w = m_content->implicitWidth() > 0 ? m_content->implicitWidth() : declared.width();
        const double h = m_content->implicitHeight() > 0 ? m_content->implicitHeight() : declared.height();
        setImplicitSize(w, h);
    };
    followContent();
    connect(content, &QQuickItem::implicitWidthChanged, this, followContent);
    connect(content, &QQuickItem::implicitHeightChanged, this, followContent);
    content->setPosition({0, 0});
    if (width() > 0 || height() > 0)
        content->setSize(size());
}

void Control::ClearContent()
{
    if (!m_content)
        return;
    disconnect(m_content, nullptr, this, nullptr);
    // The markup tree is the control's child: the control destroys it.
    std::unique_ptr<QQuickItem> old(m_content.data());
    m_content = nullptr;
    old.reset();
    m_contentSource.clear();
}

void Control::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (m_content)
        m_content->setSize(newGeometry.size());
    SizeChangedEventArgs args{oldGeometry.size(), newGeometry.size()};
    InvokeReportingFailure([&] { SizeChanged(this, args); });
}

void Control::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange)
        return;
    if (data.window) {
        InvokeReportingFailure([this] { OnEnteringWindow(); });
        LayoutEvents::Entered(*this);
    } else {
        m_gesture.reset();
        InvokeReportingFailure([this] { Unloaded(this); });
    }
}

// Manipulation arguments carry Handled as a field; they are raised on the control only.
void Control::RaiseManipulation(Event<ManipulationRoutedEventArgs> Control::*event,
                                void (Control::*step)(ManipulationRoutedEventArgs&), QPointF scenePos)
{
    ManipulationRoutedEventArgs args;
    args.Mode = m_manipulationMode;
    args.Position = mapFromScene(scenePos);
    if (m_gesture) {
        args.Delta.Translation = AxesOf(scenePos - m_gesture->lastScene);
        args.Cumulative.Translation = AxesOf(scenePos - m_gesture->startScene);
    }
    QPointer<Control> self = this;
    InvokeReportingFailure([&] { (this->*step)(args); });
    if (self)
        InvokeReportingFailure([&] { (this->*event)(this, args); });
}

QPointF Control::AxesOf(QPointF translation) const
{
    return {HasMode(m_manipulationMode, ManipulationModes::TranslateX) ? translation.x() : 0.0,
            HasMode(m_manipulationMode, ManipulationModes::TranslateY) ? translation.y() : 0.0};
}

bool Control::Manipulates() const
{
    return HasMode(m_manipulationMode, ManipulationModes::Translate) && isEnabled();
}

void Control::ManipulationPress(std::uint32_t id, QPointF scenePos)
{
    if (m_gesture || !Manipulates())
        return;
    m_gesture = Gesture{id, scenePos, scenePos, true};
    RaiseManipulation(&Control::ManipulationStarting, &Control::OnManipulationStarting, scenePos);
}

void Control::ManipulationMove(std::uint32_t id, QPointF scenePos)
{
    if (!m_gesture || m_gesture->pointerId != id)
        return;
    Gesture& gesture = *m_gesture;
    const QPointF total = scenePos - gesture.startScene;
    const bool beyond = std::hypot(total.x(), total.y()) >= DragDistance();
    QPointer<Control> self = this;
    if (gesture.starting && !gesture.started && beyond && !AxesOf(total).isNull()) {
        gesture.started = true;
        RaiseManipulation(&Control::ManipulationStarted, &Control::OnManipulationStarted, scenePos);
    }
    if (!self || !m_gesture)
        return;
    if (m_gesture->started && scenePos != m_gesture->lastScene)
        RaiseManipulation(&Control::ManipulationDelta, &Control::OnManipulationDelta, scenePos);
    if (self && m_gesture)
        m_gesture->lastScene = scenePos;
}

void Control::ManipulationEnd(std::uint32_t id, QPointF scenePos)
{
    if (!m_gesture || m_gesture->pointerId != id)
        return;
    QPointer<Control> self = this;
    RaiseManipulation(&Control::ManipulationCompleted, &Control::OnManipulationCompleted, scenePos);
    if (self)
        m_gesture.reset();
}

QRectF Control::clipRect() const { return Element::ClipRect(*this, QQuickItem::clipRect()); }

} // namespace Runtime::Xaml
