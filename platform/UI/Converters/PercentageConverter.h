#pragma once

#include <QString>
#include <QVariant>

namespace Veltrix::UI::Converters {

// A binding converter that scales a number by its parameter: a number, or a text read
// as a number in the invariant culture, 1 without a parameter. Values that are not
// doubles pass through unchanged. FormatException for a text that is not a number.
class PercentageConverter {
public:
    QVariant Convert(const QVariant& value, const QVariant& parameter = {}, const QString& language = {}) const;
    // Divides by the factor instead (a zero factor gives an infinite value).
    QVariant ConvertBack(const QVariant& value, const QVariant& parameter = {}, const QString& language = {}) const;

private:
    static QVariant Scale(const QVariant& value, const QVariant& parameter, bool reverse);
};

} // namespace Veltrix::UI::Converters
