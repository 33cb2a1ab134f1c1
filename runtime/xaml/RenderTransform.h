#pragma once

#include <QPointer>

class QObject;
class QQuickItem;

namespace Runtime::Xaml {

// A translate transform of an element's render transform; animate it through its
// Object() and the properties "x" and "y".
class TranslateTransform {
public:
    explicit TranslateTransform(QObject* transform = nullptr) : m_transform(transform) {}
    double X() const;
    double Y() const;
    void SetX(double x);
    void SetY(double y);
    QObject* Object() const { return m_transform; }
    explicit operator bool() const { return m_transform != nullptr; }

private:
    QPointer<QObject> m_transform;
};

// A scale transform about a centre point; animatable properties "xScale" and "yScale".
class ScaleTransform {
public:
    explicit ScaleTransform(QObject* transform = nullptr) : m_transform(transform) {}
    double ScaleX() const;
    double ScaleY() const;
    void SetScaleX(double scale);
    void SetScaleY(double scale);
    QObject* Object() const { return m_transform; }
    explicit operator bool() const { return m_transform != nullptr; }

private:
    QPointer<QObject> m_transform;
};

// A rotation about a centre point (degrees, clockwise); animatable property "angle".
class RotateTransform {
public:
    explicit RotateTransform(QObject* transform = nullptr) : m_transform(transform) {}
    double Angle() const;
    void SetAngle(double degrees);
    QObject* Object() const { return m_transform; }
    explicit operator bool() const { return m_transform != nullptr; }

private:
    QPointer<QObject> m_transform;
};

// The render transform of an element: drawn and hit-tested moved, not laid out moved.
// Each setter replaces the element's whole render transform. UI thread only.
class RenderTransform {
public:
    static TranslateTransform SetTranslate(QQuickItem* element, double x, double y);
    static ScaleTransform SetScale(QQuickItem* element, double scaleX, double scaleY, double centerX = 0,
                                   double centerY = 0);
    // A group: scale about the origin first, then translate.
    static std::pair<ScaleTransform, TranslateTransform> SetScaleThenTranslate(QQuickItem* element, double scale,
                                                                               double x, double y);
    // A rotation about (centerX, centerY) in the element's coordinates.
    static RotateTransform SetRotation(QQuickItem* element, double degrees, double centerX = 0, double centerY = 0);
    static void Clear(QQuickItem* element);
    // The element's first translate transform, empty when it has none.
    static TranslateTransform Translate(QQuickItem* element);
};

} // namespace Runtime::Xaml
