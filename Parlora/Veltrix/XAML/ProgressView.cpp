/*
 * A themed progress popup built from its markup. Report fills the masked bar and swaps the
 * progress text for the completion text. Finished comes from a completing report when
 * hide-on-complete is set, from the close button, or from a press on a completed view that stays.
 * Resizes pick the phone or desktop visual state through DeviceTypeFor. ShowAsync and HideAsync
 * fade the whole view through PopupFade.
 */
#include "Parlora/Veltrix/XAML/ProgressView.h"

#include "Parlora/Veltrix/XAML/PopupFade.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/MaskedProgressBar.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/Utils/CommonUtils.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/TextBlock.h"

#include <chrono>

namespace Veltrix::XAML {

using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;
using UI::Themes::UITheme;

ProgressView::ProgressView(QQuickItem* parent)
    : UserControl(parent)
{
    // Registered before the markup loads so that it can create these two control types.
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::MaskedProgressBar>("MaskedProgressBar");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/ProgressView.xaml");
    m_progressElement = GetElement<Runtime::Xaml::TextBlock>("ProgressTextElement");
    m_completeElement = GetElement<Runtime::Xaml::TextBlock>("CompleteTextElement");
    m_bar = GetElement<UI::MaskedProgressBar>("ProgressBarElement");
    auto* close = GetElement<UI::ImageButton>("CloseButtonElement");
    const auto& theme = UITheme::Values();
    UITheme::AssignSource(close, theme.DefaultCloseButtonUri);
    UITheme::AssignImageSource(GetElement<QQuickItem>("BackgroundImageElement"), theme.DefaultFullScreenDialogBackgroundUri);
    UITheme::AssignOverlay(m_bar, theme.DefaultMaskedProgressBarOverlayUri);
    UITheme::AssignProgress(m_bar, theme.DefaultMaskedProgressBarProgressUri);
    // Both texts get the same light colour, semi-bold font and the language's reading direction.
    for (auto* text : {m_progressElement, m_completeElement}) {
        UITheme::AssignForegroundColor(text, theme.DefaultLightTextColor);
        UITheme::AssignFont(text, theme.SemiBold);
        Element::SetFlowDirection(text, Parlora::Localization::LocalizationManager::FlowDirection());
    }
    connect(this, &QQuickItem::widthChanged, this, &ProgressView::OnSizeChanged);
    connect(this, &QQuickItem::heightChanged, this, &ProgressView::OnSizeChanged);
    // The size signals fire only on a change, so the starting state is set here once.
    OnSizeChanged();
    // Placeholders shown until the owner sets its own texts.
    SetProgressText("[Operation in progress]");
    SetCompleteText("[Operation complete]");
    close->Pressed.connect([this](UI::ImageButton*, auto&) { Close(); });
    // A notice that stays once complete ("saved", "failed") closes with a click anywhere
    // on it; while work runs, only the close button stops it.
    Element::Events(GetElement<QQuickItem>("Root")).PointerPressed.connect([this](QQuickItem*, auto&) {
        // With hide-on-complete the view already raised Finished when it completed, so a press
        // then does nothing.
        if (IsComplete() && !m_hideOnComplete)
            Close();
    });
}

void ProgressView::Close()
{
    // A press on the close button reaches the view below it too: one close.
    if (m_wasClosed)
        return;
    // Latched before Finished, so a second press that arrives while Finished runs also returns
    // early.
    m_wasClosed = true;
    Finished();
}

void ProgressView::SetProgressText(const std::string& text)
{
    m_progressText = text;
    m_progressElement->SetText(QString::fromStdString(text));
}

void ProgressView::SetCompleteText(const std::string& text)
{
    m_completeText = text;
    m_completeElement->SetText(QString::fromStdString(text));
}

// Counts 1 and anything above it, so a report of 1.5 is complete too.
bool ProgressView::IsComplete() const { return m_bar->Progress() >= 1.0; }

void ProgressView::Report(double value)
{
    m_bar->SetProgress(value);
    const bool barShown = Element::GetVisibility(m_bar) == Visibility::Visible;
    // Example: 0.3 on a hidden bar shows the bar and the progress text; 0.6 next finds the bar
    // shown and changes only its fill; 1.0 takes the branch below. The swap compares the bar's
    // stored progress with exactly 1.0, while completion elsewhere uses 1 or more.
    if (!barShown && m_bar->Progress() != 1.0) {
        Element::SetVisibility(m_progressElement, Visibility::Visible);
        Element::SetVisibility(m_completeElement, Visibility::Collapsed);
        Element::SetVisibility(m_bar, Visibility::Visible);
    } else if (m_bar->Progress() == 1.0) {
        // Also when 1 is the first report (a failure or a quick copy before any progress).
        Element::SetVisibility(m_progressElement, Visibility::Collapsed);
        Element::SetVisibility(m_completeElement, Visibility::Visible);
        Element::SetVisibility(m_bar, Visibility::Collapsed);
    }
    // Tests the reported value, not the bar's stored progress.
    if (value >= 1.0 && m_hideOnComplete)
        Finished();
}

const char* ProgressView::DeviceTypeFor(bool isPhone, double width, double height)
{
    // A large window on a phone still gets the phone layout, and off a phone any window under
    // either limit gets it too.
    if (isPhone || width < UITheme::PlatformDialogMaxWidth || height < UITheme::PlatformDialogMaxHeigh)
        return "phone";
    return "desktop";
}

void ProgressView::OnSizeChanged() { GoToState(DeviceTypeFor(Utils::CommonUtils::IsPhone(), width(), height()), true); }

QCoro::Task<bool> ProgressView::ShowAsync()
{
    // The caller awaits the fade through the returned task.
    return PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

QCoro::Task<bool> ProgressView::HideAsync()
{
    return PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::SineEaseInOut);
}

} // namespace Veltrix::XAML
