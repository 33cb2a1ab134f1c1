#pragma once

#include "economy/Iap/IBuyIapControl.h"
#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Veltrix::Parlora::Iap {
class IBuyIapLogicFactory;
class IBuyIapViewLogic;
} // namespace Veltrix::Parlora::Iap

namespace Veltrix::XAML {

// The pack purchase screen: a header with the balance, the list of pack buttons that the
// currency's view logic fills, and a close button. At most one is on display; a second
// request while one is up (or on its way up) shows nothing. The screen slides up from
// below (slideIn) or fades in, and leaves the same way. UI thread only.
class BuyIapControl : public Runtime::Xaml::UserControl,
                      public Utils::ISimplePopup,
                      public Parlora::Iap::IBuyIapControl {
    Q_OBJECT

public:
    using OnHide = std::function<void()>;
    // Stands in for the whole screen (tests): shows it and completes when it closed.
    using Presenter = std::function<QCoro::Task<>(const std::string& callerId, bool slideIn, OnHide onHideCallback)>;

    static constexpr const char* GameScreenReason = "IapScreen";
    static constexpr int SlideMilliseconds = 300;
    static constexpr int FadeMilliseconds = 100;
    static constexpr float SlideDistance = 900.0F;

    // Asks the factory for the view logic of this screen and shows its balance.
    BuyIapControl(std::string callerId, Parlora::Iap::IBuyIapLogicFactory& factory, QQuickItem* parent = nullptr);
    ~BuyIapControl() override;

    // The logic of the screens shown from now on; without one no screen is shown.
    static void InitLogic(std::shared_ptr<Parlora::Iap::IBuyIapLogicFactory> factory);
    // In child mode the child lock first; then the screen. True unless the lock stayed
    // shut.
    static QCoro::Task<bool> ShowIapScreenWithChildModeCheck(std::string callerId, bool slideIn, bool dontLeaveGameState,
                                                            OnHide onHideCallback);
    // Shows the screen (leaving the game screen meanwhile unless told not to) and
    // completes when it closed; at once when a screen is already up or no logic is set.
    static QCoro::Task<> ShowIapScreen(std::string callerId, bool slideIn, bool dontLeaveGameState, OnHide onHideCallback);
    // Closes the screen on display, if any.
    static void CloseIapScreen();
    static void SetPresenter(Presenter presenter);

    QQuickItem* ButtonPanel() const;
    void UpdateBalance(std::int32_t balance) override;
    bool ShowNoItemsMessage() const;
    void SetShowNoItemsMessage(bool show) override;
    std::string CallerId() const override { return m_callerId; }
    void ClearButtonPanel() override;
    // The text the header shows.
    std::string HeaderText() const { return m_headerText; }

    // Asks the popup host to close the screen.
    void Close();
    void CloseButtonPressed();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    void ApplyTheme();
    void OnBackButtonPressed(bool& cancel);
    void RaiseFinished();
    static QCoro::Task<> ShowScreen(std::shared_ptr<BuyIapControl> screen);

    bool m_slideIn = false;
    OnHide m_onHideCallback;
    std::string m_localizedYouHaveText;
    bool m_buttonPressed = false;
    bool m_hidden = true;
    std::shared_ptr<Parlora::Iap::IBuyIapViewLogic> m_buyLogic;
    std::string m_callerId;
    std::string m_headerText;
    boost::signals2::scoped_connection m_backConnection;
    boost::signals2::scoped_connection m_closeViewConnection;
};

} // namespace Veltrix::XAML
