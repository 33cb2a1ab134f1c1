#include "ads/VideoClips/VideoClip.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace Veltrix::Ads::VideoClips {

using WinUtils::Log::Logger;

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

const nlohmann::json* StringMember(const nlohmann::json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? &*it : nullptr;
}

// The item that carries the reward: the object itself, or of a list the food item, else
// the first item.
const nlohmann::json* RewardItem(const nlohmann::json& items)
{
    if (items.is_object())
        return &items;
    if (!items.is_array() || items.empty())
        return nullptr;
    for (const auto& item : items)
        if (const auto* name = StringMember(item, "name"); name && name->get_ref<const std::string&>() == VideoClip::FoodItemName)
            return &item;
    return &items.front();
}

// The reward of a clip as the grid's packs give it, and the entry of the grid that the
// clip lacks when it is not positive.
struct PackReward {
    std::int32_t Amount = 0;
    std::string MissingEntry;
    // What is wrong with the grid's pack list as a whole ("has no iapuPacks list"), which
    // the grid's reader warns of itself; empty when the list is there.
    std::string PackListProblem;
};

PackReward ReadPackReward(const nlohmann::json* packs, const std::string& iapId)
{
    if (!packs || packs->is_null())
        return {-1, "iapuPacks list", "the grid has no iapuPacks list"};
    if (!packs->is_array())
        return {-1, "iapuPacks list", "the grid's \"iapuPacks\" is not a list"};
    const auto pack = std::find_if(packs->begin(), packs->end(), [&](const nlohmann::json& candidate) {
        const auto* id = StringMember(candidate, "id");
        return id && EqualsIgnoringCase(id->get_ref<const std::string&>(), iapId);
    });
    if (pack == packs->end())
        return {0, Runtime::Format("\"{0}\" pack in its iapuPacks list", iapId), {}};
    const auto items = pack->find("items");
    if (items == pack->end())
        return {-1, Runtime::Format("items in its \"{0}\" pack", iapId), {}};
    const auto* item = RewardItem(*items);
    const auto amount = item ? item->find("amount") : nlohmann::json::const_iterator{};
    if (!item || amount == item->end() || !amount->is_number_integer())
        return {-1, Runtime::Format("whole-number amount in its \"{0}\" pack", iapId), {}};
    const auto value = amount->get<std::int64_t>();
    const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    if (clamped <= 0)
        return {clamped, Runtime::Format("positive amount in its \"{0}\" pack (it gives {1})", iapId, value), {}};
    return {clamped, {}, {}};
}

PackReward ReadGridReward(const nlohmann::json& gridData, const std::string& iapId)
{
    const auto packs = gridData.is_object() ? gridData.find("iapuPacks") : gridData.end();
    return ReadPackReward(packs == gridData.end() ? nullptr : &*packs, iapId);
}

// Says why the clip rewards nothing. A grid without a usable pack list is warned of once,
// by the grid's reader; here it is only said what that means for the clip.
void LogNoReward(const PackReward& reward, Gleamnet::Promo::Grid::GridOrigin origin, const std::string& outcome)
{
    if (!reward.PackListProblem.empty())
        Logger::InfoT(VideoClip::Tag, "{0}: {1}", outcome, reward.PackListProblem);
    else
        Gleamnet::Promo::Grid::LogMissingGridEntry(VideoClip::Tag, origin, reward.MissingEntry, outcome);
}

} // namespace

void VideoClip::Init(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin)
{
    std::lock_guard lock(m_lock);
    if (m_initialized)
        return;
    Logger::DebugT(Tag, "Provider specific initialization.");
    SetAmountFromGridData(gridData, origin);
    m_initialized = true;
}

void VideoClip::SendVideoClipReadyEvent(const std::string& amount)
{
    Logger::DebugT(Tag, "Sending video clip ready event.");
    OnVideoClipReady(amount);
}

void VideoClip::SendVideoClipEndEvent(bool completed)
{
    Logger::DebugT(Tag, "Video session was completed: {0}", completed);
    OnVideoClipEnd(ProviderId(), completed ? Amount() : 0);
}

std::int32_t VideoClip::Amount() const
{
    std::lock_guard lock(m_lock);
    return m_amount;
}

// Under m_lock (Init).
void VideoClip::SetAmountFromGridData(const nlohmann::json& gridData, Gleamnet::Promo::Grid::GridOrigin origin)
{
    Logger::DebugT(Tag, "Parsing VideoClip amount from iap packs in Grid data...");
    const PackReward reward = ReadGridReward(gridData, IapId());
    m_amount = reward.Amount;
    Logger::DebugT(Tag, "Video clip Amount: {0}", m_amount);
    if (m_amount > 0)
        return;
    // A clip that rewards nothing is not offered.
    LogNoReward(reward, origin, ProviderId() + " offers no rewarded clip");
    IsDisabled = true;
}

void VideoClip::CheckLaterGridData(const nlohmann::json& gridData) const
{
    const PackReward reward = ReadGridReward(gridData, IapId());
    if (reward.Amount <= 0)
        LogNoReward(reward, Gleamnet::Promo::Grid::GridOrigin::Downloaded, ProviderId() + " offers no rewarded clip from the next start");
}

std::int32_t VideoClip::GetAmountFromIapPacksArray(const nlohmann::json* packs) const
{
    return ReadPackReward(packs, IapId()).Amount;
}

} // namespace Veltrix::Ads::VideoClips
