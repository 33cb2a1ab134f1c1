#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <string>

namespace Veltrix::XAML {

enum class PopupCurrencyAwardedResult { AutoClosed = 0, Closed = 1, ButtonPressed = 2 };

// The reward popup: the awarded amount over a pack picture. The spinner-and-button
// layout adds a loading ring that HideSpinner swaps for the watch-another button. The
// first of its timer, a tap, the button and the back key closes it; the game takes no
// touches while it shows. UI thread only.
class PopupCurrencyAwarded : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    enum class LayoutType { Normal, SpinnerAndButton };

    static constexpr const char* TouchReason = "PopupCurrencyAwardedOnScreen";
    static constexpr int FadeMilliseconds = 300;

    PopupCurrencyAwarded(std::int32_t amount, const std::string& imageUri, LayoutType layout, QQuickItem* parent = nullptr);
    ~PopupCurrencyAwarded() override;

    // Shows the popup as a modal view (the back key closes it, as AutoClosed) and completes
    // with how it was closed, which it logs. durationMs <= 0: no timer.
    static QCoro::Task<PopupCurrencyAwardedResult> Show(std::int32_t amount, bool isFree, std::string imageUri,
                                                        std::int32_t durationMs, LayoutType layout = LayoutType::Normal);
    // Not shown: the caller shows it through the popup host and reads Result.
    static std::shared_ptr<PopupCurrencyAwarded> CreateSpinnerAndButtonPopup(std::int32_t amount, const std::string& imageUri);

    // The amount text: the theme's format with "{0}" replaced by "+<amount>"; a format
    // without it, or with stray braces, is used as it stands.
    static std::string AmountText(const std::string& format, std::int32_t amount);

    PopupCurrencyAwardedResult Result() const { return m_result; }
    void SetResult(PopupCurrencyAwardedResult result) { m_result = result; }
    void HideSpinner();
    void TapBackgroundGrid();
    void WatchAnotherPressed();
    void FireFinishedEvent();

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;

private:
    // Closes the popup once its time and its fade-in have passed, unless it is gone or going.
    static QCoro::Task<> CloseWhenDue(std::weak_ptr<PopupCurrencyAwarded> weak, std::int32_t durationMs);
    // What closed it, for the log: the result alone does not tell the timer from the back key.
    std::string ClosedBy() const;

    bool m_closed = false;
    bool m_closedByTimer = false;
    bool m_holdsTouches = false;   // shown and not hidden: among the popups keeping the game's touches
    PopupCurrencyAwardedResult m_result = PopupCurrencyAwardedResult::AutoClosed;
};

} // namespace Veltrix::XAML
