/*
 * Builds the wardrobe page over the add-on manager and the gold-coin manager: the shop, the
 * screens over the page's panel, and the view helper that takes all three. Showing starts the
 * helper, hooks the back key and fades in. Hiding unhooks the key, fades out and then hides the
 * helper.
 */
#include "economy/Wardrobe/View/WardrobePage.h"

#include "economy/Addons/AddOnManager.h"
#include "economy/Wardrobe/View/WardrobeDialogs.h"
#include "economy/Wardrobe/View/WardrobeScreens.h"
#include "economy/Wardrobe/View/WardrobeShop.h"
#include "economy/Wardrobe/View/WardrobeViewHelper.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "platform/Navigation/NavigationManager.h"

#include <QPointer>

namespace Veltrix::Parlora::Wardrobe::View {

namespace {

constexpr auto FadeEasing = Veltrix::UI::Animations::EasingFunction::SineEaseInOut;

} // namespace

WardrobePage::WardrobePage(Addons::AddOnManager& addOns, VirtualCurrency::VcaManager& goldCoins,
                           std::shared_ptr<IWardrobeDialogs> dialogs, QQuickItem* parent)
    : UserControl("ms-appx:///Parlora/Veltrix/Parlora/Wardrobe/View/WardrobePage.xaml", parent),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_shared<WardrobeDialogs>()),
      m_shop(std::make_unique<WardrobeShop>(goldCoins, addOns)),
      m_screens(std::make_unique<WardrobeScreens>(GetElement<QQuickItem>("ParentViewGroup"), *m_dialogs))
{
    // The catalogue reaches the manager through references, so the manager must outlive the page.
    WardrobeViewHelper::Catalogue catalogue{[&addOns] { return addOns.GetAllAddOns(); },
                                            [&addOns] { return addOns.GetAddOnCategories(); }, &addOns.StoreInventory()};
    m_helper = std::make_unique<WardrobeViewHelper>(WardrobeViewHelper::ShouldUseXLargeLayout(), *m_shop, *m_dialogs,
                                                    *m_screens, std::move(catalogue));
    // The screens need the state manager before the helper's Show creates the views, since each
    // view is initialised with it.
    m_screens->SetStateManager(&m_helper->StateManager());
    m_finished = m_helper->Finished.connect([this] { Finished(); });
}

WardrobePage::~WardrobePage()
{
    // The key is unhooked first so no press reaches the helper while it is torn down. The helper
    // goes here, while the shop, screens and dialogs it refers to still exist.
    m_backKey.disconnect();
    m_helper.reset();
}

QCoro::Task<bool> WardrobePage::ShowAsync()
{
    if (!m_helper->Show())
        co_return false;
    setOpacity(0);
    m_backKey = Navigation::NavigationManager::BackPressed.connect([this](bool& cancel) {
        // A view above the page (one of its dialogs) takes the key itself.
        if (auto* top = Navigation::NavigationManager::RootPopup(); top && top != this)
            return;
        cancel = true;
        m_helper->OnBackButtonPressed();
    });
    co_return co_await Veltrix::XAML::PopupFade::Run(this, 0.0F, 1.0F, FadeMilliseconds, FadeEasing);
}

QCoro::Task<bool> WardrobePage::HideAsync()
{
    m_backKey.disconnect();
    // This pointer turns null if the page is deleted during the fade, which a raw this could not
    // show.
    const QPointer<WardrobePage> self(this);
    co_await Veltrix::XAML::PopupFade::Run(this, 1.0F, 0.0F, FadeMilliseconds, FadeEasing);
    // A page dropped meanwhile emptied its machine as it went.
    if (self)
        m_helper->Hide();
    co_return true;
}

} // namespace Veltrix::Parlora::Wardrobe::View
