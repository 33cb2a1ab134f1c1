/*
 * Keeps the clip providers for rewarded clips and narrows them by the grid. The factory's
 * providers are looked up by the ids SetProvidersData receives, and the first grid then reduces
 * and orders that list by its adRewardsProviders list. StartLoadingVideoClip takes the list's
 * front as the active provider and forwards its ready and end signals, and PlayVideoClip plays
 * through it. One mutex guards the lists, the test mode and the active provider, and the calls
 * into a provider from StartLoadingVideoClip and PlayVideoClip run after it is released.
 */
#include "ads/VideoClips/VideoClipManager.h"

#include "platform/WinUtils/Log/Logger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace Veltrix::Ads::VideoClips {

using Gleamnet::Promo::Grid::GridOrigin;
using Gleamnet::Promo::Grid::LogMissingGridEntry;
using Gleamnet::Promo::Grid::LogUnusableGridEntry;
using WinUtils::Log::Logger;

namespace {

// The grid's list of clip providers; none (said, with `outcome`) when the grid lacks it,
// holds an empty one, or one of another kind. A null is no list at all.
const nlohmann::json* ProviderIds(const nlohmann::json& grid, GridOrigin origin, std::string_view outcome)
{
    // Anything but an object, such as an array, a string or null, counts as lacking the list, so
    // find is only called on an object.
    const auto ids = grid.is_object() ? grid.find("adRewardsProviders") : grid.end();
    if (ids == grid.end() || ids->is_null())
        LogMissingGridEntry(VideoClipManager::Tag, origin, "adRewardsProviders list", outcome);
    else if (!ids->is_array())
        LogUnusableGridEntry(VideoClipManager::Tag, origin, "\"adRewardsProviders\"", "is not a list", outcome);
    else if (ids->empty())
        LogMissingGridEntry(VideoClipManager::Tag, origin, "provider in its adRewardsProviders list", outcome);
    else
        return &*ids;
    // Every case but a non-empty array ends here, after exactly one log line.
    return nullptr;
}

// Whether the grid's list of providers names `providerId`.
bool Names(const nlohmann::json& ids, const std::string& providerId)
{
    // Entries that are not strings are skipped rather than compared, so a list like [7, "B"] names
    // only B.
    return std::any_of(ids.begin(), ids.end(), [&](const nlohmann::json& id) { return id.is_string() && id.get_ref<const std::string&>() == providerId; });
}

} // namespace

VideoClipManager::VideoClipManager(ProviderFactory providers) : m_providerFactory(std::move(providers)) {}

VideoClipManager::~VideoClipManager() = default;

void VideoClipManager::Init()
{
    {
        std::lock_guard lock(m_lock);
        // Without a factory no provider is available, and SetProvidersData then finds none of the
        // ids it is given.
        m_availableProviders = m_providerFactory ? m_providerFactory() : decltype(m_availableProviders){};
    }
    // Called after the lock is released, because std::mutex is not recursive and this class's own
    // overrides take the same lock.
    AdManagerBase::Init();
}

void VideoClipManager::SetProvidersData(const std::vector<AdInfo>& providers)
{
    Logger::DebugT(Tag, "SetProvidersData");
    std::lock_guard lock(m_lock);
    // Only the first call takes effect. A list that UpdateData has reset to unset lets a later
    // call here build it anew.
    if (m_providersList) {
        Logger::DebugT(Tag, "Providers data is already set");
        return;
    }
    m_providersList.emplace();
    for (const auto& info : providers) {
        const auto found = m_availableProviders.find(info.ProviderId);
        if (found == m_availableProviders.end()) {
            Logger::WarnT(Tag, "Unable to find VideoClip provider: {0}", info.ProviderId);
            break;
        }
        Logger::DebugT(Tag, "Adding provider: {0}", info.ToString());
        // This changes the map's own provider object, so the id lands on the same instance that
        // the list holds and that is later started.
        found->second->AppId = info.PrimaryKey;
        m_providersList->push_back(found->second);
    }
}

void VideoClipManager::SetTestMode(bool testMode)
{
    Logger::DebugT(Tag, "SetTestMode={0}", testMode);
    std::lock_guard lock(m_lock);
    m_testMode = testMode;
}

// The grid manager's thread.
void VideoClipManager::UpdateData(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin)
{
    std::lock_guard lock(m_lock);
    if (!m_providersList) {
        Logger::WarnT(Tag, "List of providers is not set.");
        return;
    }
    // Only the first grid configures the clips: a later one cannot bring them back.
    const nlohmann::json* ids = ProviderIds(gridData, origin, "no rewarded clip is offered in this run");
    if (!ids) {
        // The list is unset rather than emptied, so StartLoadingVideoClip and CheckLaterGridData
        // return early and any later grid gets the warning above.
        m_providersList.reset();
        return;
    }
    // The list is moved out and the moved-from vector cleared, then rebuilt in the grid's order
    // from what was configured. For example, configured [A, B] and a grid list ["B", 7, "A", "C"]
    // give [B, A]: 7 is not a string, and C was not configured.
    const auto configured = std::move(*m_providersList);
    m_providersList->clear();
    for (const auto& id : *ids) {
        if (!id.is_string())
            continue;
        const auto found = std::find_if(configured.begin(), configured.end(),
                                        [&](const auto& provider) { return provider->ProviderId() == id.get_ref<const std::string&>(); });
        if (found == configured.end())
            continue;
        Logger::DebugT(Tag, "Adding provider from adRewardsProviders list: {0}", (*found)->ProviderId());
        (*found)->Init(gridData, origin);
        m_providersList->push_back(*found);
    }
}

// The grid manager's thread.
void VideoClipManager::CheckLaterGridData(const nlohmann::json& gridData)
{
    // Read before taking the lock, since it touches only the grid and not the manager's state.
    const nlohmann::json* ids = ProviderIds(gridData, GridOrigin::Downloaded, "no rewarded clip is offered from the next start");
    std::lock_guard lock(m_lock);
    if (!ids || !m_providersList)
        return;
    std::vector<const VideoClip*> checked;   // a provider the grid named twice is in the list twice
    for (const auto& provider : *m_providersList) {
        if (std::ranges::find(checked, provider.get()) != checked.end() || !Names(*ids, provider->ProviderId()))
            continue;
        checked.push_back(provider.get());
        provider->CheckLaterGridData(gridData);
    }
}

void VideoClipManager::StartLoadingVideoClip()
{
    Logger::DebugT(Tag, "StartLoadingVideoClip()");
    std::shared_ptr<VideoClip> provider;
    {
        std::lock_guard lock(m_lock);
        // Only the front provider is started; the others in the list are not tried here.
        if (!m_providersList || m_providersList->empty()) {
            Logger::DebugT(Tag, "List of providers is not set or empty");
            return;
        }
        // The active provider is kept once set, so later calls return here rather than connect a
        // second pair of handlers.
        if (m_activeProvider) {
            Logger::DebugT(Tag, "Active provider is already set and loading");
            return;
        }
        provider = m_providersList->front();
        if (provider->IsDisabled) {
            Logger::DebugT(Tag, "{0} does not exist or is disabled", provider->ProviderId());
            return;
        }
        // These are scoped connections: assigning one disconnects any earlier one, and the
        // manager's destruction disconnects these handlers, which capture this.
        m_readyConnection = provider->OnVideoClipReady.connect([this](const std::string& amount) {
            Logger::DebugT(Tag, "OnVideoClipReadyHandler [Amount: {0}]", amount);
            OnVideoClipAvailable(amount);
        });
        m_endConnection = provider->OnVideoClipEnd.connect([this](const std::string& sender, std::int32_t amount) {
            Logger::DebugT(Tag, "OnVideoClipEndHandler [providerId={0}, amount={1}]", sender, amount);
            OnVideoClipCompletion(sender, amount);
        });
        // The test mode is copied now, so a later SetTestMode does not reach a provider that has
        // already started.
        provider->IsTestMode = m_testMode;
        m_activeProvider = provider;
    }
    // Outside the lock: a client may report a playable clip at once.
    provider->StartLoading();
}

bool VideoClipManager::PlayVideoClip()
{
    std::shared_ptr<VideoClip> provider;
    {
        std::lock_guard lock(m_lock);
        // The copied shared pointer keeps the provider alive for the call below without holding
        // the lock.
        provider = m_activeProvider;
    }
    if (!provider) {
        Logger::DebugT(Tag, "ActiveProvider is not initialized!");
        return false;
    }
    // Outside the lock: the end of a play that cannot start is reported at once.
    provider->PlayVideoClip();
    return true;
}

std::optional<std::vector<std::shared_ptr<VideoClip>>> VideoClipManager::ProvidersList() const
{
    std::lock_guard lock(m_lock);
    // Returned by value as a snapshot of the list and its shared providers.
    return m_providersList;
}

std::shared_ptr<VideoClip> VideoClipManager::ActiveProvider() const
{
    std::lock_guard lock(m_lock);
    return m_activeProvider;
}

} // namespace Veltrix::Ads::VideoClips
