#include "Parlora/Veltrix/XAML/ChildModeOff.h"

#include "Parlora/Veltrix/XAML/ChildLockControl.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/SwitchButton.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/ApplicationHelper.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/Utils/FrameworkElementExtensions.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/RenderTransform.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/Viewbox.h"

#include <QPointer>

namespace Veltrix::XAML {

using Parlora::ParloraApplicationSettings;
using Runtime::Xaml::Element;
using Runtime::Xaml::GridLength;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;

namespace {

// Scene units between the top row and the line the switch box is centred on.
constexpr double SecondTopRowSceneUnits = 32;

} // namespace

ChildModeOff::ChildModeOff(QQuickItem* parent)
    : UserControl(parent)
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::SwitchButton>("SwitchButton");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/ChildModeOff.xaml");
    m_layoutRoot = GetElement<Runtime::Xaml::Grid>("LayoutRoot");
    m_childOffViewBox = GetElement<Runtime::Xaml::Viewbox>("ChildOffViewBox");
    m_descriptionText = GetElement<Runtime::Xaml::TextBlock>("DescriptionText");
    m_switchButton = GetElement<UI::SwitchButton>("SwitchButton");
    m_switchButton->SetState(ParloraApplicationSettings::IsChildMode());

    Utils::FrameworkElementExtensions::RegisterForNotification(this, "visible", [this] { VisibilityChanged(); });
    auto& events = Element::Events(this);
    events.SizeChanged.connect([this](QQuickItem*, auto&) { UpdateAlignmentAndOffsets(); });
    events.LayoutUpdated.connect([this](QQuickItem*) { UpdateAlignmentAndOffsets(); });
    // The page going away takes the overlay with it: the character must not stay deaf.
    events.Unloaded.connect([this](QQuickItem*) { HoldTouches(false); });
    Element::Events(m_layoutRoot).PointerPressed.connect([this](QQuickItem*, auto&) {
        Element::SetVisibility(this, Visibility::Collapsed);
    });
    Element::Events(GetElement<QQuickItem>("ContentGrid")).PointerPressed.connect([](QQuickItem*, auto& e) {
        e.SetHandled(true);
    });
    m_switchButton->StateChanged.connect([this](UI::SwitchButton*) { Runtime::Forget(SwitchButtonChangedState()); });

    LocalizeComponent();
    ApplyStyles();
}

ChildModeOff::~ChildModeOff() { HoldTouches(false); }

double ChildModeOff::TopOffset() const { return m_layoutRoot->RowDefinition("topRow").Value; }
void ChildModeOff::SetTopOffset(double pixels) { m_layoutRoot->SetRowDefinition("topRow", GridLength::Pixels(pixels)); }
double ChildModeOff::LeftOffset() const { return m_layoutRoot->ColumnDefinition("leftColumn").Value; }
void ChildModeOff::SetLeftOffset(double pixels)
{
    m_layoutRoot->SetColumnDefinition("leftColumn", GridLength::Pixels(pixels));
}
double ChildModeOff::RightOffset() const { return m_layoutRoot->ColumnDefinition("rightColumn").Value; }
void ChildModeOff::SetRightOffset(double pixels)
{
    m_layoutRoot->SetColumnDefinition("rightColumn", GridLength::Pixels(pixels));
}

void ChildModeOff::LocalizeComponent()
{
    m_descriptionText->SetText(QString::fromStdString(Parlora::Localization::LocalizationManager::ChildmodeTitle()));
}

void ChildModeOff::ApplyStyles()
{
    const auto& theme = UITheme::Values();
    UITheme::AssignSource(GetElement<UI::NinePatchImage>("BackgroundElement"), theme.SmallButtonBackgroundUri);
    // Without a picture the box is plain; it still takes the presses meant for it.
    GetElement<Runtime::Xaml::Grid>("ContentGrid")
        ->SetBackground(theme.SmallButtonBackgroundUri.empty() ? QColor(244, 240, 230) : QColor(Qt::transparent));
    UITheme::AssignForegroundColor(m_descriptionText, theme.PopupNotificationTextColor);
    UITheme::AssignFont(m_descriptionText, theme.ExtraBold);
}

void ChildModeOff::VisibilityChanged()
{
    m_switchButton->SetState(ParloraApplicationSettings::IsChildMode());
    HoldTouches(Element::GetVisibility(this) == Visibility::Visible);
}

// Stop and start are paired, so the reason is given back exactly once however the
// overlay goes: collapsed, taken off the page or destroyed with it.
void ChildModeOff::HoldTouches(bool hold)
{
    if (m_touchesHeld == hold)
        return;
    m_touchesHeld = hold;
    if (hold)
        UI::GameScreenHost::StopTouchProcessing(TouchReason);
    else
        UI::GameScreenHost::StartTouchProcessing(TouchReason);
}

QCoro::Task<> ChildModeOff::SwitchButtonChangedState()
{
    Runtime::AssertUiThread();
    // One lock at a time: a second change while it is up is dropped (the switch is
    // reset from the setting when the lock closes).
    if (m_childLockOpen)
        co_return;
    m_childLockOpen = true;
    // The state asked for: what the switch shows once the lock is up no longer counts.
    const bool wanted = m_switchButton->State();
    const QPointer<ChildModeOff> self(this);
    ChildLockResult result = ChildLockResult::Unknown;
    try {
        result = co_await ChildLockControl::AskAsync();
    } catch (...) {
        result = ChildLockResult::Unknown;   // a lock that fails refuses
    }
    if (!self)
        co_return;
    m_childLockOpen = false;
    if (result == ChildLockResult::Success)
        ParloraApplicationSettings::SetIsChildMode(wanted);
    // Passed, the switch shows the new setting; refused, it springs back.
    m_switchButton->SetState(ParloraApplicationSettings::IsChildMode());
}

// Runs on every layout pass: each change is made only when the value differs, or the
// change would ask for the next pass. A collapsed overlay is left alone: the page does
// not size it then, so its height follows its own rows, and a row made from that height
// shrank it again on every pass, laying the page out on every frame. Shown, it is
// stretched over the page and the pass that shows it brings it here.
void ChildModeOff::UpdateAlignmentAndOffsets()
{
    if (Element::GetVisibility(this) != Visibility::Visible)
        return;
    const double sceneHeight = Utils::ApplicationHelper::BaseSceneHeight();
    if (sceneHeight > 0) {
        const auto row = GridLength::Pixels(height() * SecondTopRowSceneUnits / sceneHeight);
        if (!(m_layoutRoot->RowDefinition("secondTopRow") == row))
            m_layoutRoot->SetRowDefinition("secondTopRow", row);
    }
    const double offset = -(m_childOffViewBox->height() * 0.5);
    const auto translate = Runtime::Xaml::RenderTransform::Translate(m_childOffViewBox);
    if (!translate || translate.Y() != offset)
        Runtime::Xaml::RenderTransform::SetTranslate(m_childOffViewBox, 0, offset);
    const bool portrait = Utils::CommonUtils::ScreenHeight() > Utils::CommonUtils::ScreenWidth();
    const auto alignment = portrait ? Element::Start : Element::End;
    if (Element::Properties(m_childOffViewBox).HorizontalAlignment() != alignment)
        Element::SetHorizontalAlignment(m_childOffViewBox, alignment);
}

} // namespace Veltrix::XAML
