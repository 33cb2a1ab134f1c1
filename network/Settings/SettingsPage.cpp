/*
 * Loads the page's XAML, registers its root grid with the navigation manager, wires the back
 * button and moves the panel passed under PanelKey into MainView. The destructor detaches the
 * panel only while it is still inside this page's MainView, so a newer page that has taken the
 * panel keeps it.
 */
#include "network/Settings/SettingsPage.h"

#include "platform/Navigation/NavigationManager.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/Element.h"

namespace Veltrix::Gleamnet::Settings {

using Navigation::NavigationManager;
using Runtime::Xaml::Element;

SettingsPage::SettingsPage()
{
    InitializeComponent("ms-appx:///Veltrix.Gleamnet/Settings/SettingsPage.xaml");
    NavigationManager::RegisterPage(this, GetElement<QQuickItem>("RootGrid"));
    GetElement<Runtime::Xaml::Button>("BtnBack")->Click.connect([this](Runtime::Xaml::Button&) { BtnBack_Click(); });
    m_panel = NavigationManager::GetArgumentByName<std::shared_ptr<QQuickItem>>(PanelKey);
    if (!m_panel)
        return;
    // A panel still held by an earlier page leaves it first.
    Element::RemoveFromParent(m_panel.get());
    Element::AppendChild(GetElement<QQuickItem>("MainView"), m_panel);
}

SettingsPage::~SettingsPage()
{
    if (m_panel && m_panel->parentItem() == FindName<QQuickItem>("MainView"))
        Element::RemoveFromParent(m_panel.get());
}

void SettingsPage::BtnBack_Click()
{
    // A stack of one means this page is the only one, so there is nothing to go back to and GoBack
    // is not called.
    if (NavigationManager::PageStack().size() > 1)
        NavigationManager::GoBack(false);
}

} // namespace Veltrix::Gleamnet::Settings
