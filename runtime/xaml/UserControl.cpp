#include "runtime/xaml/UserControl.h"

#include "runtime/xaml/Markup.h"

namespace Runtime::Xaml {

UserControl::UserControl(std::string_view markup, QQuickItem* parent) : Control(parent)
{
    SetContent(Markup::CreateContent(markup, *this), Markup::PathOf(markup));
}

} // namespace Runtime::Xaml
