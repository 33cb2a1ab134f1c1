#pragma once

#include "platform/WinUtils/Storage/ISettings.h"
#include "runtime/settings/SettingsContainer.h"

namespace Veltrix::WinUtils::Storage {

// ISettings over one container of the settings store (the local or the roaming settings,
// or a container nested in them). Thread-safe: any thread.
class WinRTSettings final : public ISettings {
public:
    explicit WinRTSettings(Runtime::SettingsContainer dataContainer) : m_dataContainer(std::move(dataContainer)) {}

    std::string Name() const override;
    std::shared_ptr<IProperty> Values() const override;
    std::shared_ptr<ISettings> GetContainer(std::string_view containerName) const override;
    std::shared_ptr<ISettings> CreateContainer(std::string_view containerName) override;
    void DeleteContainer(std::string_view containerName) override;

private:
    Runtime::SettingsContainer m_dataContainer;
};

} // namespace Veltrix::WinUtils::Storage
