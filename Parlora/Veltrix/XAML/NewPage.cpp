/*
 * Hosts a control full screen on its own page. Show packs the control and the close button's
 * visibility into navigation arguments, and the constructor, run by the navigator, reads them back
 * and wires the close button to go back.
 */
#include "Parlora/Veltrix/XAML/NewPage.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/QmlTypes.h"

namespace Veltrix::XAML {

using Navigation::NavigationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

NewPage::NewPage()
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/NewPage.xaml");
    auto* root = GetElement<QQuickItem>("RootGrid");
    NavigationManager::RegisterPage(this, root);
    // Inserted as the first child, so the root's other children, drawn after it, lie above it.
    if (auto control = NavigationManager::GetArgumentByName<std::shared_ptr<QQuickItem>>(UserControlKey))
        Element::InsertChild(root, 0, std::move(control));
    auto* close = GetElement<UI::ImageButton>("CloseButtonElement");
    UI::Themes::UITheme::AssignSource(close, UI::Themes::UITheme::Values().DefaultCloseButtonUri);
    const bool closeVisible = NavigationManager::GetArgumentByName<bool>(CloseButtonVisible);
    Element::SetVisibility(close, closeVisible ? Visibility::Visible : Visibility::Collapsed);
    close->Pressed.connect([this](UI::ImageButton*, auto&) { ClosePressed(); });
}

void NewPage::Show(std::shared_ptr<QQuickItem> userControl, bool closeButtonVisible)
{
    NavigationManager::NavigateTo<NewPage>(
        Navigation::TransitionArguments{{UserControlKey, std::move(userControl)}, {CloseButtonVisible, closeButtonVisible}});
}

// Closing only goes back; the hosted control gets no call of its own.
void NewPage::ClosePressed() { NavigationManager::GoBack(); }

} // namespace Veltrix::XAML
