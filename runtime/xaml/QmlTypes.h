#pragma once

#include <QtQml/qqml.h>

namespace Runtime::Xaml {

// Registers the layer's QML types, once, under "Runtime.Xaml 1.0":
//   Xaml (attached properties only), XGrid, StackPanel, Viewbox, XStyle, and the
//   singleton Theme, and the controls and text pieces of ControlTypes. Markup imports
//   them with `import Runtime.Xaml 1.0`.
// The markup engine calls it; nothing else needs to. UI thread.
class QmlTypes {
public:
    static constexpr const char* Uri = "Runtime.Xaml";
    static void Register();

    // Makes a control class (default-constructible, a Control) a markup type of
    // "Runtime.Xaml 1.0" under `name`, so markup can hold it:
    //
    //     QmlTypes::RegisterControl<ImageButton>("ImageButton");   // once, at start-up
    //     XGrid { ImageButton { objectName: "PlayButton"; foreground: Theme.textColor } }
    //
    // Registering a name again does nothing. Before the markup using it is first loaded.
    template <typename T>
    static void RegisterControl(const char* name)
    {
        Register();
        if (FirstRegistration(name))
            qmlRegisterType<T>(Uri, 1, 0, name);
    }

private:
    static bool FirstRegistration(const char* name);
};

} // namespace Runtime::Xaml
