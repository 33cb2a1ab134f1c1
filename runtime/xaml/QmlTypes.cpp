/*
 * Registers the layer's QML types once per process. It also remembers which control names are
 * already registered, so Register and the header's RegisterControl can both be called any number
 * of times.
 */
#include "runtime/xaml/QmlTypes.h"

#include "runtime/xaml/ControlTypes.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/Panel.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/ThemeResources.h"
#include "runtime/xaml/Viewbox.h"

#include <QtQml/qqml.h>

#include <mutex>
#include <set>
#include <string>

namespace Runtime::Xaml {

void QmlTypes::Register()
{
    // call_once makes any later Register a no-op. RegisterControl calls Register first, so the
    // base types exist before any control type.
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterUncreatableType<Element>(Uri, 1, 0, "Xaml", QStringLiteral("Xaml holds attached properties only."));
        qmlRegisterAnonymousType<Panel>(Uri, 1);
        qmlRegisterType<Grid>(Uri, 1, 0, "XGrid");
        qmlRegisterType<StackPanel>(Uri, 1, 0, "StackPanel");
        qmlRegisterType<Viewbox>(Uri, 1, 0, "Viewbox");
        qmlRegisterType<Style>(Uri, 1, 0, "XStyle");
        qmlRegisterSingletonInstance(Uri, 1, 0, "Theme", &ThemeResources::Instance());
        ControlTypes::Register(Uri);
    });
}

bool QmlTypes::FirstRegistration(const char* name)
{
    // insert reports false for a name already in the set: registering "ImageButton" twice yields
    // true, then false, so qmlRegisterType runs once. There is no lock.
    static std::set<std::string> registered;   // UI thread only
    return registered.insert(name).second;
}

} // namespace Runtime::Xaml
