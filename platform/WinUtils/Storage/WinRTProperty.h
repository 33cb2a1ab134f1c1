#pragma once

#include "platform/WinUtils/Storage/IProperty.h"
#include "runtime/settings/SettingsValues.h"

namespace Veltrix::WinUtils::Storage {

// IProperty over the values of one container of the settings store; each operation goes
// straight to the store. Thread-safe: any thread.
class WinRTProperty final : public IProperty {
public:
    explicit WinRTProperty(Runtime::SettingsValues values) : m_values(std::move(values)) {}

    std::optional<Runtime::SettingValue> GetItem(std::string_view key) const override;
    void SetItem(std::string_view key, const Runtime::SettingValue& value) override;
    void SetItems(const std::vector<std::pair<std::string, Runtime::SettingValue>>& items) override;
    bool Contains(std::string_view key) const override;
    bool Remove(std::string_view key) override;

private:
    Runtime::SettingsValues m_values;
};

} // namespace Veltrix::WinUtils::Storage
