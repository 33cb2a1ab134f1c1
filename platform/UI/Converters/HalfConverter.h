#pragma once

#include <QString>
#include <QVariant>

namespace Veltrix::UI::Converters {

// A binding converter that halves a number (no value: 0.0) and doubles it back.
class HalfConverter {
public:
    QVariant Convert(const QVariant& value, const QVariant& parameter = {}, const QString& language = {}) const;
    QVariant ConvertBack(const QVariant& value, const QVariant& parameter = {}, const QString& language = {}) const;
};

} // namespace Veltrix::UI::Converters
