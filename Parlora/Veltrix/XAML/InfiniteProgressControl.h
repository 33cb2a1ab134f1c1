#pragma once

#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace Veltrix::XAML {

// The busy indicator: a modal view over the whole page while something runs. Showing it
// again while it is shown, or while a delayed hide is pending, keeps the one view (the
// pending hide is dropped). The back key closes it while it is the top view: it fades out
// at once and raises ClosedByBackKey, on which its owner gives up what it waited for.
// UI thread only.
class InfiniteProgressControl : public Runtime::Xaml::UserControl,
                                public std::enable_shared_from_this<InfiniteProgressControl> {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;

    explicit InfiniteProgressControl(QQuickItem* parent = nullptr);

    // Completes at once; the view fades in.
    QCoro::Task<> ShowAsync();
    void Show();
    // Waits the delay, fades out and leaves the modal stack, unless shown again meanwhile.
    QCoro::Task<> HideAsync(std::int32_t delayInMiliseconds);
    void Hide(std::int32_t delayInMiliseconds);
    bool IsVisible() const { return m_isVisible; }

    boost::signals2::signal<void()> ClosedByBackKey;

private:
    void OnBackPressed(bool& cancel);

    bool m_isVisible = false;
    std::uint64_t m_showing = 0;   // counts showings; a hide acts only on its own
    boost::signals2::scoped_connection m_backPressed;
};

} // namespace Veltrix::XAML
