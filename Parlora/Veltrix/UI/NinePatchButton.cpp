/*
 * Builds a pressable button from NinePatchImage backgrounds, a text and an icon. Setters store
 * their value and push it into the matching template part when one exists, and OnApplyTemplate
 * pushes every stored value into a new template. A press switches to the "Pressed" state, raises
 * PressedDown and hooks release and cancel handlers for that press only. A release raises Pressed;
 * leaving, cancel or capture loss only restores "Normal".
 */
#include "Parlora/Veltrix/UI/NinePatchButton.h"

#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Viewbox.h"

namespace Veltrix::UI {

using Runtime::Xaml::PointerRoutedEventArgs;

namespace {
// Half-transparent black, laid over the normal picture to make the pressed one when no pressed
// picture is given.
const QColor PressedTint(0, 0, 0, 128);
}

NinePatchButton::NinePatchButton(QQuickItem* parent) : TemplatedControl(parent)
{
    // Registers NinePatchImage so the button's template can create its background parts.
    Runtime::Xaml::QmlTypes::RegisterControl<NinePatchImage>("NinePatchImage");
    SetDefaultStyleKey("NinePatchButton");
    setActiveFocusOnTab(true);   // Tab reaches it, Return, Enter or Space presses it (KeyboardFocus)
    // Only the press is hooked here; release and cancel handlers are attached for each press in
    // OnButtonPressed.
    PointerPressed.connect([this](Control*, PointerRoutedEventArgs& e) { OnButtonPressed(e); });
}

void NinePatchButton::SetText(std::string text)
{
    m_text = std::move(text);
    emit TextChanged();
}

void NinePatchButton::SetSource(std::string source)
{
    m_source = std::move(source);
    UpdateBackgrounds();
}

void NinePatchButton::SetPressedSource(std::string source)
{
    m_pressedSource = std::move(source);
    UpdateBackgrounds();
}

void NinePatchButton::SetIconSource(std::string source)
{
    m_iconSource = std::move(source);
    emit IconSourceChanged();
}

QUrl NinePatchButton::IconUrl() const
{
    return m_iconSource.empty() ? QUrl() : Runtime::Xaml::ImageSource::Of(m_iconSource);
}

void NinePatchButton::SetPriceTextLineHeight(double lineHeight, bool proportional)
{
    if (QQuickItem* text = GetTemplateChild("text")) {
        text->setProperty("lineHeightMode", proportional ? 0 : 1);   // Text.ProportionalHeight, Text.FixedHeight
        text->setProperty("lineHeight", lineHeight);
    }
}

void NinePatchButton::SetIconMargin(Runtime::Xaml::Thickness margin)
{
    // Kept so OnApplyTemplate can apply it to a later template's icon.
    m_iconMargin = margin;
    if (QQuickItem* icon = GetTemplateChild("iconImage"))
        Runtime::Xaml::Element::SetMargin(icon, margin);
}

void NinePatchButton::SetTintSourceOnPressed(bool tint)
{
    m_tintSourceOnPressed = tint;
    auto* pressed = GetTemplateChild<NinePatchImage>("backgroundPressed");
    if (!pressed)
        return;
    // Tinting takes over only with a normal picture and no pressed one: source "a" with no pressed
    // source shows "a" darkened by PressedTint, while any pressed source is shown as it is.
    if (tint && m_pressedSource.empty() && !m_source.empty()) {
        pressed->SetTintColor(PressedTint);
        pressed->SetSource(m_source);
    } else {
        pressed->SetTintColor(Qt::white);
        pressed->SetSource(m_pressedSource);
    }
}

void NinePatchButton::SetUseNinePatchPadding(bool use)
{
    m_useNinePatchPadding = use;
    UpdatePadding();
}

void NinePatchButton::SetAutoDownscaleText(bool downscale)
{
    m_autoDownscaleText = downscale;
    if (auto* viewbox = GetTemplateChild<Runtime::Xaml::Viewbox>("textViewbox"))
        viewbox->SetStretch(downscale ? Runtime::Xaml::Viewbox::Uniform : Runtime::Xaml::Viewbox::None);
}

void NinePatchButton::UpdateBackgrounds()
{
    if (auto* normal = GetTemplateChild<NinePatchImage>("backgroundNormal"))
        normal->SetSource(m_source);
    if (auto* pressed = GetTemplateChild<NinePatchImage>("backgroundPressed"))
        pressed->SetSource(m_pressedSource);
    // The tint is run again last, since the line above has just put the plain pressed source back
    // on the pressed part.
    if (m_tintSourceOnPressed)
        SetTintSourceOnPressed(true);
}

void NinePatchButton::UpdatePadding()
{
    auto* normal = GetTemplateChild<NinePatchImage>("backgroundNormal");
    // The viewbox is preferred over the text itself, so the margin goes on whatever wraps the
    // text.
    QQuickItem* text = GetTemplateChild("textViewbox");
    if (!text)
        text = GetTemplateChild("text");
    if (!text)
        return;
    Runtime::Xaml::Element::SetMargin(text, normal && m_useNinePatchPadding ? normal->NinePatchPadding()
                                                                           : Runtime::Xaml::Thickness{});
}

void NinePatchButton::OnApplyTemplate()
{
    // Connected before the sources are set, so the PaddingChanged raised when the normal picture
    // loads already reaches UpdatePadding; assigning the scoped connection drops the one to an
    // earlier template's part.
    if (auto* normal = GetTemplateChild<NinePatchImage>("backgroundNormal"))
        m_paddingConnection = normal->PaddingChanged.connect([this](NinePatchImage*) { UpdatePadding(); });
    UpdatePadding();
    if (auto* pressed = GetTemplateChild<NinePatchImage>("backgroundPressed"))
        pressed->SetSource(m_pressedSource);
    // The disabled picture reaches the template only here; SetDisabledSource just stores it.
    if (auto* disabled = GetTemplateChild<NinePatchImage>("backgroundDisabled"))
        disabled->SetSource(m_disabledSource);
    if (auto* normal = GetTemplateChild<NinePatchImage>("backgroundNormal"))
        normal->SetSource(m_source);
    SetIconMargin(m_iconMargin);
    // Runs after the pressed source above, so tinting can replace it.
    SetTintSourceOnPressed(m_tintSourceOnPressed);
    SetAutoDownscaleText(m_autoDownscaleText);
}

void NinePatchButton::OnButtonPressed(PointerRoutedEventArgs& e)
{
    GoToState("Pressed", true);
    // Scoped connections disconnect when cleared, so handlers left from an earlier press that
    // never ended are dropped first.
    m_releaseHandlers.clear();
    m_releaseHandlers.emplace_back(PointerReleased.connect([this](Control*, PointerRoutedEventArgs& e) { OnButtonReleased(e); }));
    for (auto* event : {&PointerExited, &PointerCanceled, &PointerCaptureLost})
        m_releaseHandlers.emplace_back(event->connect([this](Control*, PointerRoutedEventArgs&) { OnButtonCancel(); }));
    PressedEventArgs args(e, 0.0, 0.0);
    PressedDown(this, args);
}

void NinePatchButton::OnButtonReleased(PointerRoutedEventArgs& e)
{
    GoToState("Normal", true);
    // Dropping the handlers here means only the next press attaches them again.
    m_releaseHandlers.clear();
    PressedEventArgs args(e, 0.0, 0.0);
    Pressed(this, args);
}

void NinePatchButton::OnButtonCancel()
{
    // Ends the press without raising Pressed.
    GoToState("Normal", true);
    m_releaseHandlers.clear();
}

} // namespace Veltrix::UI
