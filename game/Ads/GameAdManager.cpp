/*
 * Connects the game's interstitial requests and grid documents to the shared ad manager base. The
 * constructor subscribes one trigger to three app-manager signals, and each firing allows an
 * interstitial and then tries to show it. The grid source is the injected manager or, when none
 * was given, the app context's one at the time of registration. Registering grid events first
 * drops any earlier pair of connections, so registering twice leaves one pair. Leaving and
 * entering the game screen pass straight to the app manager.
 */
#include "game/Ads/GameAdManager.h"

#include "appframework/AppContext.h"
#include "appframework/AppManager.h"
#include "network/Promo/Grid/GridManager.h"

namespace Veltrix::Mimblet::Ads {

using Core::AppManager;

GameAdManager::GameAdManager(std::shared_ptr<Gleamnet::Promo::Grid::GridManager> gridManager)
    : m_gridManager(std::move(gridManager))
{
    // One lambda capturing `this` serves all three signals; the scoped connections in m_triggers
    // disconnect when the manager is destroyed.
    const auto trigger = [this] { AppManager_TriggerInterstitial(); };
    m_triggers.emplace_back(AppManager::OnInfoMenuClose().connect(trigger));
    m_triggers.emplace_back(AppManager::OnRecorderSharingListClose().connect(trigger));
    m_triggers.emplace_back(AppManager::OnScreenTransition().connect(trigger));
}

GameAdManager::~GameAdManager() = default;

void GameAdManager::AppManager_TriggerInterstitial()
{
    // The allowance comes first, so the show attempt that follows runs with it in place.
    AllowNextInterstitial();
    ShowInterstitialIfReady();
}

std::shared_ptr<Gleamnet::Promo::Grid::GridManager> GameAdManager::Grid() const
{
    // The injected manager wins; otherwise the app context is asked on each call, and a missing
    // context yields null.
    if (m_gridManager)
        return m_gridManager;
    const auto context = Core::AppContext::Instance();
    return context ? context->GridManager() : nullptr;
}

void GameAdManager::RegisterGridEvents()
{
    UnregisterGridEvents();
    const auto grid = Grid();
    if (!grid)
        return;
    // Grid events come from the pool thread that read the grid; the handler hands the
    // document to the UI thread.
    const auto handler = [toUiThread = GridDataHandler()](const nlohmann::json& data, auto) { toUiThread(data); };
    m_gridLoad = grid->OnGridDataLoad.connect(handler);
    m_freshGrid = grid->OnFreshGridDataDownload.connect(handler);
}

void GameAdManager::UnregisterGridEvents()
{
    m_gridLoad.disconnect();
    m_freshGrid.disconnect();
}

void GameAdManager::LeaveGameScreen(std::string_view callerId)
{
    AppManager::LeaveGameScreen(std::string(callerId));
}

void GameAdManager::EnterGameScreen(std::string_view callerId)
{
    AppManager::EnterGameScreen(std::string(callerId));
}

} // namespace Veltrix::Mimblet::Ads
