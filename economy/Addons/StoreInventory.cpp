#include "economy/Addons/StoreInventory.h"

#include "platform/Core/AppConfiguration.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/Format.h"

namespace Veltrix::Parlora::Addons {

StoreInventory& StoreInventory::Instance()
{
    static StoreInventory instance;
    return instance;
}

std::optional<std::string> StoreInventory::DlBaseUrl() const
{
    std::lock_guard lock(m_mutex);
    return m_dlBaseUrl;
}

void StoreInventory::SetDlBaseUrl(std::optional<std::string> value)
{
    std::lock_guard lock(m_mutex);
    m_dlBaseUrl = std::move(value);
}

void StoreInventory::Setup(const nlohmann::json&) {}

std::string StoreInventory::GetAnimationUrl(const std::string& addOnId, const std::string& folder,
                                            const std::string& version) const
{
    std::string base;
    if (auto dlBaseUrl = DlBaseUrl()) {
        base = std::move(*dlBaseUrl);
    } else {
        const WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> stored("assetsURLPrefix", std::nullopt);
        base = stored.Value().value_or(Core::AppConfiguration::AssetsURLPrefixFallback());
    }
    return Runtime::Format("{0}{1}/{2}.{3}.a.{4}", base, folder, addOnId, Height(), version);
}

} // namespace Veltrix::Parlora::Addons
