#pragma once

#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Runtime::Xaml {
class PointerRoutedEventArgs;
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class ImageButton;
class PressedEventArgs;
} // namespace Veltrix::UI

namespace Veltrix::Mimblet::XAML {

// The food button at the scene's corner with the food count on it; pressed with food
// left it opens or closes the tray of six food buttons, released with none it offers
// more food (the purchase control, online or not). The tray opens
// upwards over the portrait scene, and to the left only over a landscape one. UI thread
// only.
class FoodTrayControl : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr double TrayItemSize = 120;
    static constexpr double ButtonSize = 64;

    FoodTrayControl();
    ~FoodTrayControl() override;

    bool TrayOpen() const { return m_trayOpen; }
    void HideTray();
    void ResetState();
    void SetFoodAmount(std::int64_t amount);
    std::int64_t FoodAmount() const { return m_amount; }
    void SetFoodAmountVisibility(bool) {}
    void AddToTray(std::shared_ptr<QQuickItem> element);
    static void SetSizeBasedOnScreenOrientation(QQuickItem* element);
    // The tray's size for the styles' orientation suffix ("" or "Landscape").
    void SetSizeForOrientation(const std::string& suffix);
    Qt::Orientation Orientation() const { return m_orientation; }
    void SetOrientation(Qt::Orientation orientation) { m_orientation = orientation; }
    bool DesktopLayout() const { return m_desktop; }
    UI::ImageButton* Button() const { return m_foodButton; }
    std::vector<UI::ImageButton*> TrayButtons() const;

    // What a release with no food left does (tests replace it); by default the purchase
    // control, online or not.
    static void SetOutOfFoodHandler(std::function<QCoro::Task<>()> handler);

    // Follows the scene (at every change of the window's size): "phone" layout over the
    // portrait scene, "desktop" over the landscape one.
    void OnSizeChanged();

private:
    void ButtonPressed(UI::PressedEventArgs& e);
    QCoro::Task<> ButtonReleased();
    void OpenTray();
    void CloseTray();
    void OnLoad();
    void Rotate(bool desktop);
    bool FoodAvailable() const { return m_amount > 0; }

    bool m_trayOpen = false;
    bool m_desktop = false;
    std::int64_t m_amount = 0;
    Qt::Orientation m_orientation = Qt::Horizontal;
    QQuickItem* m_layoutRoot = nullptr;
    QQuickItem* m_trayGrid = nullptr;
    QQuickItem* m_foodGrid = nullptr;
    QQuickItem* m_foodAmountContainer = nullptr;
    Runtime::Xaml::TextBlock* m_foodAmountText = nullptr;
    UI::ImageButton* m_foodButton = nullptr;
    QQuickItem* m_trayPanel = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Mimblet::XAML
