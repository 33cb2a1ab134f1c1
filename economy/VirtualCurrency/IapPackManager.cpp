/*
 * Keeps the grid's pack list as an immutable catalogue behind a shared pointer. Setup builds a
 * fresh catalogue without the lock and swaps it in under the mutex. Readers copy the pointer under
 * the lock through Current and then work on that snapshot unlocked. The text and amount getters go
 * through GetPack or GetPackItem, which go through Current.
 */
#include "economy/VirtualCurrency/IapPackManager.h"

#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Utils/Assert.h"

#include <nlohmann/json.hpp>

namespace Veltrix::Parlora::VirtualCurrency {

using WinUtils::Log::Logger;

namespace {

constexpr std::string_view TAG = "IapPackManager";

} // namespace

IapPackManager& IapPackManager::Instance()
{
    static IapPackManager instance;
    return instance;
}

void IapPackManager::Setup(const nlohmann::json& grid, Logger::LogLevel problems)
{
    auto catalogue = std::make_shared<Catalogue>();
    // A grid that is not an object is mapped to end() up front, so it is treated exactly like a
    // grid without the key.
    const auto packs = grid.is_object() ? grid.find("iapuPacks") : grid.end();
    const bool listed = packs != grid.end() && packs->is_array();
    if (listed) {
        for (std::size_t index = 0; index < packs->size(); ++index) {
            IapPack pack;
            try {
                (*packs)[index].get_to(pack);
            } catch (const std::exception& e) {
                // The entry itself stays out of the line: server data of any size or depth.
                Logger::At(problems, TAG, e, "Skipping IAP pack {0}, which cannot be read", index);
                continue;
            }
            // A pack with an empty id is dropped without a log line.
            if (pack.Id.empty())
                continue;
            // Order records only the first occurrence of an id. For example, ids a, b, a give the
            // order a, b, with the contents of the second a.
            if (!catalogue->Map.contains(pack.Id))
                catalogue->Order.push_back(pack.Id);
            catalogue->Map.insert_or_assign(pack.Id, std::move(pack));
        }
    }
    // A grid without the list is said by its reader, which knows where the grid came from.
    if (listed && catalogue->Map.empty())
        Logger::At(problems, TAG, "The grid's iapuPacks list holds no usable pack: no currency pack is given or sold");
    // Only the swap is locked; readers still holding the old catalogue keep it alive until they
    // finish.
    std::lock_guard lock(m_mutex);
    m_catalogue = std::move(catalogue);
}

bool IapPackManager::IsReady() const
{
    std::lock_guard lock(m_mutex);
    return m_catalogue != nullptr;
}

std::shared_ptr<const IapPackManager::Catalogue> IapPackManager::Current() const
{
    std::shared_ptr<const Catalogue> catalogue;
    {
        std::lock_guard lock(m_mutex);
        catalogue = m_catalogue;
    }
    // The check runs before any dereference, so a call made before Setup fails here rather than on
    // a null pointer.
    WinUtils::Utils::Assert::IsTrue(catalogue != nullptr, "Not ready");
    return catalogue;
}

std::shared_ptr<const IapPackManager::PackMap> IapPackManager::IapPackMap() const
{
    auto catalogue = Current();
    // The aliasing constructor makes the result point at the map while sharing ownership of the
    // whole catalogue, so the map stays alive across a later Setup.
    return {catalogue, &catalogue->Map};
}

std::vector<IapPack> IapPackManager::Packs() const
{
    const auto catalogue = Current();
    std::vector<IapPack> packs;
    packs.reserve(catalogue->Order.size());
    for (const std::string& id : catalogue->Order)
        packs.push_back(catalogue->Map.at(id));
    return packs;
}

std::optional<IapPack> IapPackManager::GetPack(const std::string& id) const
{
    const auto catalogue = Current();
    const auto it = catalogue->Map.find(id);
    if (it == catalogue->Map.end())
        return std::nullopt;
    return it->second;
}

std::optional<IapPackItem> IapPackManager::GetPackItem(const std::string& id, const std::string& name) const
{
    const auto catalogue = Current();
    const auto pack = catalogue->Map.find(id);
    if (pack == catalogue->Map.end())
        return std::nullopt;
    const auto item = pack->second.ItemMap.find(name);
    if (item == pack->second.ItemMap.end())
        return std::nullopt;
    return item->second;
}

std::string IapPackManager::GetClickUrl(const std::string& id) const
{
    const auto pack = GetPack(id);
    return pack ? pack->ClickUrl : std::string();
}

std::string IapPackManager::GetPayload(const std::string& id) const
{
    const auto pack = GetPack(id);
    return pack ? pack->Payload : std::string();
}

std::int32_t IapPackManager::GetAmount(const std::string& id, const std::string& name) const
{
    const auto item = GetPackItem(id, name);
    return item ? item->Amount : 0;
}

std::string IapPackManager::GetAmountText(const std::string& id, const std::string& name) const
{
    const auto item = GetPackItem(id, name);
    return item ? item->AmountText : std::string();
}

} // namespace Veltrix::Parlora::VirtualCurrency
