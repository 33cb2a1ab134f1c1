#pragma once

#include "game/Currency/IFoodBuyView.h"
#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <mutex>

namespace Veltrix::UI {
class ImageButton;
}

namespace Veltrix::Mimblet::Currency {
class FoodBuyLogic;
}

namespace Runtime::Xaml {
class TextBlock;
}

namespace Veltrix::Mimblet::XAML {

// The offer of more food when it has run out, shown as a popup over the game (which is
// held still meanwhile). Opening it twice at once opens it once; closing it twice
// closes it once. The request may come from any thread (an animation's start on the
// engine tick, the tray's release); the control itself lives on the UI thread.
class PurchaseControl : public Runtime::Xaml::UserControl, public Utils::ISimplePopup, public Currency::IFoodBuyView {
    Q_OBJECT

public:
    static constexpr const char* PlaybackReason = "PurchaseControl";
    static constexpr const char* ChildLockReason = "ChildLockCheck";
    static constexpr int FadeMilliseconds = 100;

    // Shows the popup once its content is built. Tests replace it (null: the real popup).
    using Presenter = std::function<QCoro::Task<>(std::shared_ptr<PurchaseControl> control)>;

    explicit PurchaseControl(bool forceVideoButton = false);
    ~PurchaseControl() override;

    // Opens the control unless an opening is already under way. Any thread.
    static void ShowAfterChildModeCheck();
    // An opening is under way (from the request until the popup closed). Any thread.
    static bool OpeningInProgress();
    static void SetPresenter(Presenter presenter);
    // Child mode asks for the parents' lock first; true when the control may show.
    static QCoro::Task<bool> CanShow();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;
    void Close() override;
    void OnSizeChanged();

    // IFoodBuyView: the free offer (a clip for food) on the watch-video button.
    void SetWatchVideoButtonVisible(bool visible) override;
    void SetWatchVideoButtonLogic(std::shared_ptr<Currency::FoodBuyItemLogic> logic) override;
    void SetWatchVideoButtonPriceText(const std::string& text) override;
    void SetWatchVideoButtonFoodAmount(int32_t amount) override;
    void SetNothingToOfferText(const std::string& text) override;

    UI::ImageButton* CloseButton() const { return m_closeButton; }
    UI::ImageButton* WatchVideoButton() const { return m_watchVideoButton; }
    bool ForceVideoButton() const { return m_forceVideoButton; }

private:
    static QCoro::Task<> OpenAsync();
    static QCoro::Task<> PresentAsPopup(std::shared_ptr<PurchaseControl> control);
    void CloseButtonPressed();
    QCoro::Task<> WatchVideoPressed();

    bool m_forceVideoButton;
    UI::ImageButton* m_closeButton = nullptr;
    QQuickItem* m_headerBackground = nullptr;
    QQuickItem* m_packsPanel = nullptr;
    QQuickItem* m_menuTitle = nullptr;
    QQuickItem* m_watchVideoElement = nullptr;
    UI::ImageButton* m_watchVideoButton = nullptr;
    Runtime::Xaml::TextBlock* m_priceText = nullptr;
    Runtime::Xaml::TextBlock* m_amountText = nullptr;
    Runtime::Xaml::TextBlock* m_nothingToOfferText = nullptr;
    std::shared_ptr<Currency::FoodBuyLogic> m_logic;
    std::shared_ptr<Currency::FoodBuyItemLogic> m_watchVideoLogic;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Veltrix::Mimblet::XAML
