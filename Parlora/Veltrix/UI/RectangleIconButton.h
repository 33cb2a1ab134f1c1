#pragma once

#include "Parlora/Veltrix/UI/RectangleButton.h"

#include <QUrl>

#include <string>

namespace Veltrix::UI {

// The rectangle button with an icon beside its text.
class RectangleIconButton : public RectangleButton {
    Q_OBJECT
    Q_PROPERTY(QUrl iconSource READ IconUrl NOTIFY LookChanged)

public:
    explicit RectangleIconButton(QQuickItem* parent = nullptr);

    Runtime::Xaml::Thickness IconPadding;
    // The icon's picture address.
    std::string IconSource;

private:
    QUrl IconUrl() const;
};

} // namespace Veltrix::UI
