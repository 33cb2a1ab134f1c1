#include "game/XAML/FoodTrayControl.h"

#include "game/XAML/PurchaseControl.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/PressedEventArgs.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Navigation/NavigationManager.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/Window.h"

#include <QPointer>

namespace Veltrix::Mimblet::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::RenderTransform;

namespace {

std::function<QCoro::Task<>()>& OutOfFoodHandler()
{
    static std::function<QCoro::Task<>()> handler;   // UI thread only
    return handler;
}

} // namespace

FoodTrayControl::FoodTrayControl()
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    InitializeComponent("ms-appx:///Veltrix/Mimblet/XAML/FoodTrayControl.xaml");
    m_layoutRoot = GetElement<QQuickItem>("LayoutRoot");
    m_trayGrid = GetElement<QQuickItem>("TrayGrid");
    m_foodGrid = GetElement<QQuickItem>("FoodGrid");
    m_foodAmountContainer = GetElement<QQuickItem>("FoodAmountContainer");
    m_foodAmountText = GetElement<Runtime::Xaml::TextBlock>("FoodAmount");
    m_foodButton = GetElement<UI::ImageButton>("FoodButton");
    m_trayPanel = GetElement<QQuickItem>("TrayPanel");
    UI::Themes::UITheme::AssignCommonStyle(m_foodAmountText, "TextBlockDisableTextScaleFactor");
    UI::Themes::UITheme::AssignFont(m_foodAmountText, UI::Themes::UITheme::Values().ExtraBold);
    m_foodButton->SetSource("ms-appx:///Assets/Buttons/btnfood.png");
    m_foodButton->SetUsePressedState(true);
    // Scoped: a tray that is gone no longer follows the window.
    if (auto* window = Runtime::Xaml::Window::Current())
        m_connections.emplace_back(window->SizeChanged.connect([this](QSizeF) { OnSizeChanged(); }));
    m_connections.emplace_back(m_foodButton->PressedDown.connect([this](UI::ImageButton*, UI::PressedEventArgs& e) { ButtonPressed(e); }));
    m_connections.emplace_back(m_foodButton->Pressed.connect([this](UI::ImageButton*, UI::PressedEventArgs& e) {
        e.SetHandled(true);
        Runtime::Forget(Runtime::FailOnException(ButtonReleased()));
    }));
    // The back key closes the open tray, as the food button does, while nothing lies over the page.
    m_connections.emplace_back(Veltrix::Navigation::NavigationManager::BackPressed.connect([this](bool& cancel) {
        if (cancel || !m_trayOpen || Veltrix::Navigation::NavigationManager::RootPopup())
            return;
        cancel = true;
        CloseTray();
    }));
    // Last: the first layout lets go of it (OnLoad).
    m_connections.emplace_back(Element::Events(m_trayPanel).Loaded.connect([this](QQuickItem*) { OnLoad(); }));
    SetFoodAmount(0);
    CloseTray();
}

FoodTrayControl::~FoodTrayControl() = default;

void FoodTrayControl::SetOutOfFoodHandler(std::function<QCoro::Task<>()> handler) { OutOfFoodHandler() = std::move(handler); }

void FoodTrayControl::ButtonPressed(UI::PressedEventArgs& e)
{
    e.SetHandled(true);
    if (!FoodAvailable())
        return;
    if (m_trayOpen)
        CloseTray();
    else
        OpenTray();
}

QCoro::Task<> FoodTrayControl::ButtonReleased()
{
    if (FoodAvailable())
        co_return;
    if (OutOfFoodHandler())
        co_await OutOfFoodHandler()();
    else
        PurchaseControl::ShowAfterChildModeCheck();   // online or not: it says what there is, or when free food comes
}

void FoodTrayControl::OpenTray()
{
    m_trayOpen = true;
    m_trayGrid->setOpacity(1);
    GoToState("trayopen", true);
}

void FoodTrayControl::CloseTray()
{
    m_trayOpen = false;
    GoToState("trayclosed", true);
}

void FoodTrayControl::HideTray()
{
    m_trayGrid->setOpacity(0);
    CloseTray();
}

std::vector<UI::ImageButton*> FoodTrayControl::TrayButtons() const
{
    std::vector<UI::ImageButton*> buttons;
    for (QQuickItem* child : Element::Children(m_trayPanel))
        if (auto* button = qobject_cast<UI::ImageButton*>(child))
            buttons.push_back(button);
    return buttons;
}

void FoodTrayControl::ResetState()
{
    m_foodButton->ResetState();
    for (auto* button : TrayButtons())
        button->ResetState();
}

void FoodTrayControl::SetFoodAmount(std::int64_t amount)
{
    m_amount = amount;
    m_foodAmountText->SetText(QString::number(amount));
}

void FoodTrayControl::AddToTray(std::shared_ptr<QQuickItem> element)
{
    element->setWidth(TrayItemSize);
    element->setHeight(TrayItemSize);
    Element::SetMargin(element.get(), {0, 0, 0, -10});
    Element::AppendChild(m_trayPanel, std::move(element));
    if (m_desktop)
        Rotate(true);
}

void FoodTrayControl::SetSizeBasedOnScreenOrientation(QQuickItem* element)
{
    element->setWidth(ButtonSize);
    element->setHeight(ButtonSize);
}

void FoodTrayControl::SetSizeForOrientation(const std::string&) { SetSizeBasedOnScreenOrientation(this); }

void FoodTrayControl::OnLoad()
{
    OnSizeChanged();
    m_connections.back().disconnect();
}

void FoodTrayControl::OnSizeChanged()
{
    // The tray follows the scene's shape, not the window's: the page scales the portrait
    // scene into a window of any shape, where a tray turned along the bottom would run
    // over the paw buttons and off the scene's left edge.
    const bool landscapeScene = Core::AppConfiguration::UseLandscapeLayout();
    GoToState(landscapeScene ? "desktop" : "phone", true);
    Rotate(landscapeScene);
}

void FoodTrayControl::Rotate(bool desktop)
{
    m_desktop = desktop;
    // Turned about the button's centre, so the button stays where it is and the tray
    // opens to its left; the button and the foods are turned back upright.
    const double centre = ButtonSize / 2;
    RenderTransform::SetRotation(m_layoutRoot, desktop ? -90 : 0, centre, centre);
    RenderTransform::SetRotation(m_foodGrid, desktop ? 90 : 0, centre, centre);
    for (auto* button : TrayButtons())
        RenderTransform::SetRotation(button, desktop ? 90 : 0, button->width() / 2, button->height() / 2);
}

} // namespace Veltrix::Mimblet::XAML
