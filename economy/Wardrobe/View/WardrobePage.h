#pragma once

#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace Veltrix::Parlora::Addons {
class AddOnManager;
}
namespace Veltrix::Parlora::VirtualCurrency {
class VcaManager;
}

namespace Veltrix::Parlora::Wardrobe::View {

class IWardrobeDialogs;
class WardrobeScreens;
class WardrobeShop;
class WardrobeViewHelper;

// The wardrobe as a popup over the main page: the page's panel with its screens, the
// page logic over the gold-coin currency and the add-on manager, and the back key while
// it shows (unless a view above it, such as one of its dialogs, is on top). It fades in
// and out as the other popups do. UI thread.
class WardrobePage : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
public:
    static constexpr int FadeMilliseconds = 300;

    // `dialogs` null: the app's own.
    WardrobePage(Addons::AddOnManager& addOns, VirtualCurrency::VcaManager& goldCoins,
                 std::shared_ptr<IWardrobeDialogs> dialogs = nullptr, QQuickItem* parent = nullptr);
    ~WardrobePage() override;

    // False (and Finished) when the managers are not ready; otherwise true once faded in.
    QCoro::Task<bool> ShowAsync() override;
    // Fades out, then empties the page.
    QCoro::Task<bool> HideAsync() override;

    WardrobeViewHelper& Helper() { return *m_helper; }
    WardrobeScreens& Screens() { return *m_screens; }

private:
    std::shared_ptr<IWardrobeDialogs> m_dialogs;
    std::unique_ptr<WardrobeShop> m_shop;
    std::unique_ptr<WardrobeScreens> m_screens;
    std::unique_ptr<WardrobeViewHelper> m_helper;
    boost::signals2::scoped_connection m_finished;
    boost::signals2::scoped_connection m_backKey;
};

} // namespace Veltrix::Parlora::Wardrobe::View
