/*
 * Halves a bound number for display, giving 0.0 for a null value, and doubles it back; the
 * parameter and language are ignored.
 */
#include "platform/UI/Converters/HalfConverter.h"

namespace Veltrix::UI::Converters {

QVariant HalfConverter::Convert(const QVariant& value, const QVariant&, const QString&) const
{
    if (value.isNull())
        return 0.0;
    return value.toDouble() * 0.5;
}

QVariant HalfConverter::ConvertBack(const QVariant& value, const QVariant&, const QString&) const
{
    // No null check is needed here, since a null QVariant converts to 0 and doubles to 0.
    return value.toDouble() * 2.0;
}

} // namespace Veltrix::UI::Converters
