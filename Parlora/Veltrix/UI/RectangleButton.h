#pragma once

#include "runtime/xaml/TemplatedControl.h"
#include "runtime/xaml/Thickness.h"

#include <QColor>
#include <QString>

namespace Veltrix::UI {

// A rounded-rectangle button with a pressed look: a press shows "Pressed", a release or
// the pointer leaving shows "Normal". It raises no events of its own; users listen to
// the control's pointer or tap events. The template draws the properties. UI thread only.
class RectangleButton : public Runtime::Xaml::TemplatedControl {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER Text NOTIFY LookChanged)
    Q_PROPERTY(QColor stroke MEMBER Stroke NOTIFY LookChanged)
    Q_PROPERTY(QColor pressedStroke MEMBER PressedStroke NOTIFY LookChanged)
    Q_PROPERTY(bool tintOnPressed MEMBER TintOnPressed NOTIFY LookChanged)
    Q_PROPERTY(double radiusX MEMBER RadiusX NOTIFY LookChanged)
    Q_PROPERTY(double radiusY MEMBER RadiusY NOTIFY LookChanged)
    Q_PROPERTY(double strokeThickness MEMBER StrokeThickness NOTIFY LookChanged)

public:
    explicit RectangleButton(QQuickItem* parent = nullptr);

    QString Text;
    QColor Stroke;
    QColor PressedStroke;
    bool TintOnPressed = false;
    Runtime::Xaml::Thickness TextPadding;
    double RadiusX = 0.0;
    double RadiusY = 0.0;
    double StrokeThickness = 0.0;

    // Redraws after the fields changed.
    void Refresh() { emit LookChanged(); }

signals:
    void LookChanged();

protected:
    // For the icon button: the same presses under its own style key.
    RectangleButton(QQuickItem* parent, std::string styleKey);
};

} // namespace Veltrix::UI
