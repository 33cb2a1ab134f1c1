/*
 * Wraps a SettingsContainer as ISettings. Each child container it hands out gets a fresh
 * WinRTSettings wrapper, and Values wraps the container's values in a new WinRTProperty on every
 * call.
 */
#include "platform/WinUtils/Storage/WinRTSettings.h"

#include "platform/WinUtils/Storage/WinRTProperty.h"
#include "platform/WinUtils/Utils/Assert.h"

namespace Veltrix::WinUtils::Storage {

using Utils::Assert;

std::string WinRTSettings::Name() const { return m_dataContainer.Name(); }

std::shared_ptr<IProperty> WinRTSettings::Values() const { return std::make_shared<WinRTProperty>(m_dataContainer.Values()); }

std::shared_ptr<ISettings> WinRTSettings::GetContainer(std::string_view containerName) const
{
    // Every container name passes Assert::HasText before the store is touched.
    Assert::HasText(containerName, "containerName");
    auto child = m_dataContainer.GetContainer(containerName);
    // A missing child yields nullptr rather than an exception; CreateContainer is the call that
    // makes one.
    if (!child)
        return nullptr;
    return std::make_shared<WinRTSettings>(std::move(*child));
}

std::shared_ptr<ISettings> WinRTSettings::CreateContainer(std::string_view containerName)
{
    Assert::HasText(containerName, "containerName");
    return std::make_shared<WinRTSettings>(m_dataContainer.CreateContainer(containerName));
}

void WinRTSettings::DeleteContainer(std::string_view containerName)
{
    Assert::HasText(containerName, "containerName");
    m_dataContainer.DeleteContainer(containerName);
}

} // namespace Veltrix::WinUtils::Storage
