#pragma once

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
};

} // namespace Runtime::Xaml
