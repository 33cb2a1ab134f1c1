#pragma once

#include <boost/signals2/signal.hpp>

namespace Veltrix::Parlora::Iap {

// The logic behind one offers screen: which packs it offers and what its header shows.
// UI thread.
class IBuyIapViewLogic {
public:
    virtual ~IBuyIapViewLogic() = default;

    // Called once, right after creation.
    virtual void Init() = 0;
    // The screen is shown: fill the header and the list, follow the balance.
    virtual void OnShow() = 0;
    // The screen is hidden: stop updating it.
    virtual void OnHide() = 0;
    // Raised when the screen should close.
    virtual boost::signals2::signal<void()>& CloseView() = 0;
};

} // namespace Veltrix::Parlora::Iap
