#pragma once

#include <QCoro/QCoroTask>
#include <boost/signals2/signal.hpp>

namespace Veltrix::Utils {

// A popup that ShowAsPopupAsync can animate and that says when the user is done with it.
// UI thread only.
class ISimplePopup {
public:
    virtual ~ISimplePopup() = default;

    // Plays the show animation; completes when the popup is visible.
    virtual QCoro::Task<bool> ShowAsync() = 0;
    // Plays the hide animation; completes when the popup is hidden.
    virtual QCoro::Task<bool> HideAsync() = 0;

    // Raised by the popup when the user has finished with it (pressed a button, closed it).
    boost::signals2::signal<void()> Finished;
};

} // namespace Veltrix::Utils
