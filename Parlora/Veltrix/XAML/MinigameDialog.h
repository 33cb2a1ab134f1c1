#pragma once

#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Veltrix::XAML {

// A modal panel of mini-game icons, each with a caption under it; a tap on its
// backdrop hides it. The game takes no touches while it is up, and has them back however
// it goes. A panel shown while another is up empties the other's icons and leaves it
// underneath. UI thread only.
class MinigameDialog : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr const char* TouchReason = "PopupCurrencyAwardedOnScreen";
    static constexpr int FadeMilliseconds = 300;

    explicit MinigameDialog(QQuickItem* parent = nullptr);

    // Shows a new panel with the icons and their captions; true in every case. A failure
    // while it is built (fewer captions than icons) is logged and the panel not shown.
    static QCoro::Task<bool> Show(std::vector<std::shared_ptr<QQuickItem>> icons, std::vector<std::string> captions);
    // The panel the last Show made while it lives (hiding does not forget it).
    static std::shared_ptr<MinigameDialog> Dialog();

    void Hide();
    bool IsClosed() const { return m_closed; }

private:
    void AddIcons(const std::vector<std::shared_ptr<QQuickItem>>& icons, const std::vector<std::string>& captions);
    // Once on screen: the navigator may take the panel away without a tap (the back key,
    // leaving the page); the touches come back then too.
    void FollowTheNavigator();
    void GiveTouchesBack();

    bool m_closed = false;
    boost::signals2::scoped_connection m_dismissed;
    boost::signals2::scoped_connection m_pageExit;
};

} // namespace Veltrix::XAML
