#pragma once

#include "runtime/xaml/Control.h"

namespace Runtime::Xaml {

// A control whose look is one markup file, loaded once when it is constructed:
//
//     DialogControl::DialogControl()
//         : UserControl("ms-appx:///Parlora/Veltrix/XAML/DialogControl.xaml"),
//           m_title(GetElement<QQuickItem>("TitleElement")) {}
//
// The markup is the .qml beside the named .xaml path in the package folder.
// XamlParseException when the markup is missing or broken.
//
// Markup loaded by the base constructor sees the `control` of this base class only. A
// class whose markup binds its own properties (Q_PROPERTY of the derived class) loads
// it from its constructor instead, where the markup sees the derived class:
//
//     GreetingControl::GreetingControl() { InitializeComponent("ms-appx:///.../GreetingControl.xaml"); }
//     // GreetingControl.qml:  Text { text: control.greeting }
class UserControl : public Control {
    Q_OBJECT

public:
    explicit UserControl(std::string_view markup, QQuickItem* parent = nullptr);

protected:
    // A control that calls InitializeComponent from its own constructor.
    explicit UserControl(QQuickItem* parent = nullptr);
    // Loads the control's markup (once; InvalidOperationException on a second call).
    void InitializeComponent(std::string_view markup);
};

} // namespace Runtime::Xaml
