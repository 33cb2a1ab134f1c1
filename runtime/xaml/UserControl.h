#pragma once

#include "runtime/xaml/Control.h"

namespace Runtime::Xaml {

// A control whose look is one markup file, loaded once when it is constructed:
//
//     DialogControl::DialogControl()
//         : UserControl("ms-appx:///Parlora/Veltrix/XAML/DialogControl.xaml"),
//           m_title(GetElement<QQuickItem>("TitleElement")) {}
//
// The markup is the .qml beside the named .xaml path in the package folder. It is
// created while the base is being constructed, so its bindings see the `control` of
// this base class only: the derived class sets its elements from code.
// XamlParseException when the markup is missing or broken.
class UserControl : public Control {
    Q_OBJECT

public:
    explicit UserControl(std::string_view markup, QQuickItem* parent = nullptr);
};

} // namespace Runtime::Xaml
