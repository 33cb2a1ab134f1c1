/*
 * Forwards each nested-container call to the shared store with this container's id as the parent,
 * and wraps any returned id in a handle sharing that store.
 */
#include "runtime/settings/SettingsContainer.h"

#include "runtime/settings/SettingsStore.h"

namespace Runtime {

std::vector<std::string> SettingsContainer::ContainerNames() const { return m_store->ContainerNames(m_id); }

std::optional<SettingsContainer> SettingsContainer::GetContainer(std::string_view name) const
{
    if (auto id = m_store->FindContainer(m_id, name))
        return SettingsContainer(m_store, *id, std::string(name));
    return std::nullopt;
}

SettingsContainer SettingsContainer::CreateContainer(std::string_view name)
{
    // The store gives back the existing id when the name is already taken.
    return SettingsContainer(m_store, m_store->CreateContainer(m_id, name), std::string(name));
}

void SettingsContainer::DeleteContainer(std::string_view name) { m_store->DeleteContainer(m_id, name); }

} // namespace Runtime
