/*
 * Renders the look decided by WardrobeItemButtonsLogic onto the named markup elements and feeds
 * pointer events back to it. The logic's Changed callback is wired to Apply, so every Notify
 * repaints the whole row. A press is hit-tested through ButtonAt and dispatched by button name.
 * For the sell-by-holding flow, a release over the recycle button ends the hold, while a release
 * anywhere else, leaving the control, a cancel or losing capture abandons it without a dialog.
 */
#include "economy/Wardrobe/View/WardrobeItemButtonsControl.h"

#include "runtime/xaml/PointerEvents.h"

#include <QQuickItem>
#include <QVariant>

namespace Veltrix::Parlora::Wardrobe::View {

namespace {

// Order matters: ButtonAt tests the buttons in this order and returns the first one that contains
// the point.
constexpr const char* PressableButtons[] = {"buyButton", "multiButton", "selectedButtonOn", "selectedButtonOff",
                                            "recycleButton", "shareButton"};

} // namespace

WardrobeItemButtonsControl::WardrobeItemButtonsControl(IWardrobeDialogs& dialogs, QQuickItem* parent)
    : UserControl("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobeItemButtonsControl.xaml", parent),
      m_logic(std::make_unique<WardrobeItemButtonsLogic>(dialogs, WardrobeItemButtonsLogic::Texts::Localized()))
{
    // The logic's constructor already set its first look before this callback existed, so Apply is
    // called once directly to paint it.
    m_logic->Changed = [this] { Apply(); };
    Apply();
    PointerPressed.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        OnPressed(e.GetPosition(this));
        e.SetHandled(true);
    });
    // Only a release over the recycle button can show the hold hint; any other release counts as a
    // cancel of the hold.
    PointerReleased.connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        if (ButtonAt(e.GetPosition(this)) == "recycleButton")
            m_logic->OnRecycleButtonReleased();
        else
            m_logic->OnRecycleButtonPointerCanceledLostExited();
    });
    for (auto* event : {&PointerExited, &PointerCanceled, &PointerCaptureLost})
        event->connect([this](Control*, Runtime::Xaml::PointerRoutedEventArgs&) { m_logic->OnRecycleButtonPointerCanceledLostExited(); });
}

void WardrobeItemButtonsControl::ApplyButton(const char* name, const WardrobeButtonLook& look)
{
    auto* item = GetElement<QQuickItem>(name);
    item->setVisible(look.Visible);
    item->setOpacity(look.Opacity);
    item->setEnabled(look.Enabled);
}

void WardrobeItemButtonsControl::Apply()
{
    const auto& look = m_logic->Look();
    setVisible(look.RowVisible);
    // The markup reads these root properties to choose the layout (1 full row, 0 on/off only) and
    // the dark status text.
    auto* root = GetElement<QQuickItem>("LayoutRoot");
    root->setProperty("layoutMode", look.LayoutMode);
    root->setProperty("darkTheme", look.StatusTextBlack);
    ApplyButton("buyButton", look.Buy);
    ApplyButton("multiButton", look.Multi);
    ApplyButton("downloadProgressLayout", look.Status);
    ApplyButton("downloadProgressBar", look.Progress);
    ApplyButton("selectedButtonOn", look.SelectOn);
    ApplyButton("selectedButtonOff", look.SelectOff);
    ApplyButton("recycleButton", look.Recycle);
    ApplyButton("shareButton", look.Share);
    // The status panel shows while its text or bar does.
    GetElement<QQuickItem>("downloadProgressLayout")->setVisible(look.Status.Visible || look.Progress.Visible);
    // ApplyButton set the panel from the Status look; these two lines override its visibility and
    // force opacity 1 so the panel also shows when only the bar is visible.
    GetElement<QQuickItem>("downloadProgressLayout")->setOpacity(1.0);
    GetElement<QQuickItem>("buyButtonText")->setProperty("text", QString::fromStdString(look.BuyText));
    GetElement<QQuickItem>("multiButtonText")->setProperty("text", QString::fromStdString(look.MultiText));
    GetElement<QQuickItem>("downloadStatusTextBlock")->setProperty("text", QString::fromStdString(look.StatusText));
    // ProgressValue is already in 0..1, as the logic divides the percent by 100.
    GetElement<QQuickItem>("downloadProgressBar")->setProperty("progress", look.ProgressValue);
}

std::string WardrobeItemButtonsControl::ButtonAt(QPointF point) const
{
    const auto& look = m_logic->Look();
    const std::pair<const char*, const WardrobeButtonLook*> buttons[] = {
        {PressableButtons[0], &look.Buy},      {PressableButtons[1], &look.Multi},   {PressableButtons[2], &look.SelectOn},
        {PressableButtons[3], &look.SelectOff}, {PressableButtons[4], &look.Recycle}, {PressableButtons[5], &look.Share}};
    for (const auto& [name, button] : buttons) {
        // Hidden, not hit-testable or fully transparent buttons are skipped; for example both
        // select buttons are visible, but only the current one is opaque and hit-testable, so a
        // press reaches only that one.
        if (!button->Shown())
            continue;
        const auto* item = GetElement<QQuickItem>(name);
        if (item->contains(item->mapFromItem(this, point)))
            return name;
    }
    // An empty name means the point hit no shown button.
    return {};
}

void WardrobeItemButtonsControl::OnPressed(QPointF point)
{
    const std::string button = ButtonAt(point);
    // The logic applies its own row and button enabled checks, so a press here can still be
    // ignored.
    if (button == "buyButton")
        m_logic->OnBuyButtonPressed();
    else if (button == "multiButton")
        m_logic->OnMultiButtonPressed();
    else if (button == "selectedButtonOn")
        m_logic->OnSelectOnButtonPressed();
    else if (button == "selectedButtonOff")
        m_logic->OnSelectOffButtonPressed();
    else if (button == "recycleButton")
        m_logic->OnRecycleButtonPressed();
}

} // namespace Veltrix::Parlora::Wardrobe::View
