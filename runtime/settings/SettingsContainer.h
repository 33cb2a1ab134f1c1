#pragma once

#include "runtime/settings/SettingsValues.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

class SettingsStore;

// One settings container: its values and its nested containers, each with a name that
// is unique among its siblings (any non-empty text, compared exactly; an empty name is
// an ArgumentException naming "containerName"). A small handle: copy it freely; it
// stays valid as long as the container exists. Errors as for SettingsValues.
// Thread-safe: any thread.
class SettingsContainer {
public:
    const std::string& Name() const { return m_name; }
    SettingsValues Values() const { return SettingsValues(m_store, m_id); }

    // The nested containers' names in ascending byte order.
    std::vector<std::string> ContainerNames() const;
    // The nested container of that name, or nullopt when there is none.
    std::optional<SettingsContainer> GetContainer(std::string_view name) const;
    // Opens the nested container of that name, creating it when missing.
    SettingsContainer CreateContainer(std::string_view name);
    // Deletes the nested container with its values and its own nested containers, in one
    // transaction; a missing name does nothing.
    void DeleteContainer(std::string_view name);

private:
    friend class SettingsStore;
    SettingsContainer(std::shared_ptr<SettingsStore> store, int64_t id, std::string name)
        : m_store(std::move(store)), m_id(id), m_name(std::move(name)) {}

    std::shared_ptr<SettingsStore> m_store;
    int64_t m_id = 0;
    std::string m_name;
};

} // namespace Runtime
