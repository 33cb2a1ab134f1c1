/*
 * Loads a control's markup as its content, either from the base constructor or later through
 * InitializeComponent, which refuses a second load once content exists.
 */
#include "runtime/xaml/UserControl.h"

#include "runtime/Exceptions.h"
#include "runtime/xaml/Markup.h"

namespace Runtime::Xaml {

UserControl::UserControl(std::string_view markup, QQuickItem* parent) : Control(parent) { InitializeComponent(markup); }

UserControl::UserControl(QQuickItem* parent) : Control(parent) {}

void UserControl::InitializeComponent(std::string_view markup)
{
    if (Content())
        throw InvalidOperationException("The control's markup is loaded already.");
    SetContent(Markup::CreateContent(markup, *this), Markup::PathOf(markup));
}

} // namespace Runtime::Xaml
