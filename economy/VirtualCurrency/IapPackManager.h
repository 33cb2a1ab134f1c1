#pragma once

#include "economy/VirtualCurrency/IapPack.h"
#include "platform/WinUtils/Log/Logger.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {

// The currency packs the grid defines ("iapuPacks"): per pack id, the amount of each
// currency it holds and the texts shown for it.
//
// Setup replaces the whole list at once; readers see the old list or the new one, never
// a mix. Every getter first requires Setup to have run (ArgumentException "Not ready").
// Any thread: the grid key reader sets it up on pool threads.
class IapPackManager {
public:
    using PackMap = std::map<std::string, IapPack>;

    IapPackManager() = default;
    IapPackManager(const IapPackManager&) = delete;
    IapPackManager& operator=(const IapPackManager&) = delete;

    static IapPackManager& Instance();

    // Reads the packs of a grid (a JSON object). Packs without an id are skipped, a later
    // pack with the same id replaces the earlier; an entry that is not a pack (not an
    // object, items that are not a list of objects, a value of the wrong type) is logged
    // and skipped. A list without a valid pack logs a warning; no list logs nothing (the
    // grid's reader says so); either leaves an empty, ready list. What is wrong is said at
    // `problems` level (information for a grid whose download was warned of already).
    void Setup(const nlohmann::json& grid, WinUtils::Log::Logger::LogLevel problems = WinUtils::Log::Logger::LogLevel::WARN);
    // Setup has run (even when it found no pack).
    bool IsReady() const;

    std::shared_ptr<const PackMap> IapPackMap() const;
    // The packs in the grid's order (a replaced pack keeps the place of the first).
    std::vector<IapPack> Packs() const;
    std::optional<IapPack> GetPack(const std::string& id) const;
    std::optional<IapPackItem> GetPackItem(const std::string& id, const std::string& name) const;
    // Empty when the pack is missing.
    std::string GetClickUrl(const std::string& id) const;
    std::string GetPayload(const std::string& id) const;
    // 0 when the pack or its item is missing.
    std::int32_t GetAmount(const std::string& id, const std::string& name) const;
    // Empty when the pack or its item is missing.
    std::string GetAmountText(const std::string& id, const std::string& name) const;

private:
    struct Catalogue {
        PackMap Map;
        std::vector<std::string> Order;
    };

    std::shared_ptr<const Catalogue> Current() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<const Catalogue> m_catalogue;
};

} // namespace Veltrix::Parlora::VirtualCurrency
