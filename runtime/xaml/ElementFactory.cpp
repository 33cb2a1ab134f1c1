#include "runtime/xaml/ElementFactory.h"

#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"
#include "runtime/xaml/Markup.h"

#include <algorithm>
#include <string>

namespace Runtime::Xaml {

std::shared_ptr<QQuickItem> ElementFactory::Create(std::string_view qtQuickType)
{
    // A type name only: nothing else may reach the QML text.
    // ASCII only, whatever the process locale: a locale's own letters are no QML names.
    const bool isName = !qtQuickType.empty() && Ascii::IsUpper(qtQuickType.front()) &&
                        std::all_of(qtQuickType.begin(), qtQuickType.end(), Ascii::IsAlphaNumeric);
    if (!isName)
        throw InvalidOperationException("Not a Qt Quick element type: " + std::string(qtQuickType));
    std::unique_ptr<QObject> object = Markup::CreateInline("import QtQuick\n" + std::string(qtQuickType) + " {}\n");
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item)
        throw InvalidOperationException(std::string(qtQuickType) + " is not a Qt Quick element type.");
    object.release();
    return std::shared_ptr<QQuickItem>(item);
}

} // namespace Runtime::Xaml
