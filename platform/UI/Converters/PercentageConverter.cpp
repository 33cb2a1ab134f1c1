/*
 * Both directions go through Scale, which reads a factor from the parameter and multiplies the
 * value by it, or by its reciprocal when converting back.
 */
#include "platform/UI/Converters/PercentageConverter.h"

#include "runtime/Exceptions.h"

#include <QLocale>

namespace Veltrix::UI::Converters {

QVariant PercentageConverter::Convert(const QVariant& value, const QVariant& parameter, const QString&) const
{
    return Scale(value, parameter, false);
}

QVariant PercentageConverter::ConvertBack(const QVariant& value, const QVariant& parameter, const QString&) const
{
    return Scale(value, parameter, true);
}

QVariant PercentageConverter::Scale(const QVariant& value, const QVariant& parameter, bool reverse)
{
    // Only a value whose type is exactly double is scaled, so an int or a string comes back as
    // given.
    if (value.typeId() != QMetaType::Double)
        return value;
    double factor = 1.0;
    if (parameter.typeId() == QMetaType::Double) {
        factor = parameter.toDouble();
    } else if (parameter.isValid()) {
        bool ok = false;
        // The C locale fixes "." as the decimal point whatever the user's locale, so a parameter
        // of "0.5" turns 80 into 40.
        factor = QLocale::c().toDouble(parameter.toString().trimmed(), &ok);
        if (!ok)
            throw Runtime::FormatException("Input string was not in a correct format.");
    }
    return value.toDouble() * (reverse ? 1.0 / factor : factor);
}

} // namespace Veltrix::UI::Converters
