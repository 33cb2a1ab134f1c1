/*
 * Builds Qt Quick Translate, Scale and Rotation objects from QML and installs them in an element's
 * transform list. Each is wrapped in a small handle that holds it through a QPointer. Each setter
 * makes fresh objects parented to the element and tagged as made in code, and Replace empties the
 * list before appending them. Clear deletes only tagged objects and leaves markup-declared ones to
 * their markup. A handle reads 0 and ignores writes once its object is gone.
 */
#include "runtime/xaml/RenderTransform.h"

#include "runtime/Exceptions.h"
#include "runtime/xaml/Markup.h"

#include <QQmlListReference>
#include <QQmlProperty>
#include <QQuickItem>

namespace Runtime::Xaml {

namespace {

// Marks the transforms made here, which belong to their element (markup-made ones belong
// to their markup).
constexpr char MadeInCode[] = "runtimeXamlMadeInCode";

// Qt's Translate and Scale classes are not public API, so they are made from QML.
QObject* CreateTransform(const char* type, QQuickItem* owner)
{
    // release hands the object over, and the next line makes the element its owner.
    QObject* transform = Markup::CreateInline(std::string("import QtQuick\n") + type + " {}").release();
    transform->setParent(owner);
    // The tag Clear checks before deleting a transform.
    transform->setProperty(MadeInCode, true);
    return transform;
}

QQmlListReference Transforms(QQuickItem* element)
{
    // A null element throws here, before any list reference is formed.
    if (!element)
        throw ArgumentNullException("element");
    return QQmlListReference(element, "transform");
}

void Replace(QQuickItem* element, std::initializer_list<QObject*> transforms)
{
    // Clearing first leaves the new transforms as the only ones, in the order they are given.
    RenderTransform::Clear(element);
    auto list = Transforms(element);
    for (QObject* transform : transforms)
        list.append(transform);
}

double Read(const QPointer<QObject>& object, const char* property)
{
    // Gives 0 once the object is deleted, e.g. after a later setter cleared it.
    return object ? object->property(property).toDouble() : 0.0;
}

void Write(const QPointer<QObject>& object, const char* property, double value)
{
    if (object)
        object->setProperty(property, value);
}

} // namespace

double TranslateTransform::X() const { return Read(m_transform, "x"); }
double TranslateTransform::Y() const { return Read(m_transform, "y"); }
void TranslateTransform::SetX(double x) { Write(m_transform, "x", x); }
void TranslateTransform::SetY(double y) { Write(m_transform, "y", y); }

double ScaleTransform::ScaleX() const { return Read(m_transform, "xScale"); }
double ScaleTransform::ScaleY() const { return Read(m_transform, "yScale"); }
void ScaleTransform::SetScaleX(double scale) { Write(m_transform, "xScale", scale); }
void ScaleTransform::SetScaleY(double scale) { Write(m_transform, "yScale", scale); }

double RotateTransform::Angle() const { return Read(m_transform, "angle"); }
void RotateTransform::SetAngle(double degrees) { Write(m_transform, "angle", degrees); }

RotateTransform RenderTransform::SetRotation(QQuickItem* element, double degrees, double centerX, double centerY)
{
    RotateTransform rotation(CreateTransform("Rotation", element));
    rotation.SetAngle(degrees);
    // origin is a grouped property, so it is written through QQmlProperty with a dotted path.
    QQmlProperty::write(rotation.Object(), "origin.x", centerX);
    QQmlProperty::write(rotation.Object(), "origin.y", centerY);
    Replace(element, {rotation.Object()});
    return rotation;
}

TranslateTransform RenderTransform::SetTranslate(QQuickItem* element, double x, double y)
{
    TranslateTransform translate(CreateTransform("Translate", element));
    translate.SetX(x);
    translate.SetY(y);
    Replace(element, {translate.Object()});
    return translate;
}

ScaleTransform RenderTransform::SetScale(QQuickItem* element, double scaleX, double scaleY, double centerX,
                                         double centerY)
{
    ScaleTransform scale(CreateTransform("Scale", element));
    scale.SetScaleX(scaleX);
    scale.SetScaleY(scaleY);
    QQmlProperty::write(scale.Object(), "origin.x", centerX);
    QQmlProperty::write(scale.Object(), "origin.y", centerY);
    Replace(element, {scale.Object()});
    return scale;
}

std::pair<ScaleTransform, TranslateTransform> RenderTransform::SetScaleThenTranslate(QQuickItem* element,
                                                                                     double scaleFactor, double x,
                                                                                     double y)
{
    // Scale goes before translate in the list. With factor 2 and x 10, the point (5,0) scales to
    // (10,0) and then moves to (20,0).
    ScaleTransform scale(CreateTransform("Scale", element));
    scale.SetScaleX(scaleFactor);
    scale.SetScaleY(scaleFactor);
    TranslateTransform translate(CreateTransform("Translate", element));
    translate.SetX(x);
    translate.SetY(y);
    Replace(element, {scale.Object(), translate.Object()});
    return {scale, translate};
}

void RenderTransform::Clear(QQuickItem* element)
{
    auto list = Transforms(element);
    // The pointers are copied before clear so the old transforms can still be checked afterwards.
    // deleteLater defers the deletion.
    std::vector<QObject*> old;
    for (qsizetype i = 0; i < list.count(); ++i)
        old.push_back(list.at(i));
    list.clear();
    for (QObject* transform : old) {
        if (transform->property(MadeInCode).toBool())
            transform->deleteLater();
    }
}

TranslateTransform RenderTransform::Translate(QQuickItem* element)
{
    auto list = Transforms(element);
    for (qsizetype i = 0; i < list.count(); ++i) {
        // Matches by Qt's class name and returns the first match. With no match, the empty handle
        // converts to false.
        if (list.at(i)->inherits("QQuickTranslate"))
            return TranslateTransform(list.at(i));
    }
    return TranslateTransform();
}

} // namespace Runtime::Xaml
