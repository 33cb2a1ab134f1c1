#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Veltrix::Parlora::VirtualCurrency {

// The add-on ids an account owns: a set kept in the order the ids joined it, stored as a
// JSON array of texts. Empty ids never enter it. A value type.
class AddOnStock {
public:
    AddOnStock() = default;
    // Empty ids are skipped and repeated ones collapse.
    explicit AddOnStock(const std::vector<std::string>& addOnIds);

    const std::vector<std::string>& AddOnIds() const { return m_addOnIds; }
    bool Contains(std::string_view addOnId) const;
    // False when the id is empty or already owned.
    bool Add(std::string addOnId);
    // False when the id was not owned.
    bool Remove(std::string_view addOnId);

    bool operator==(const AddOnStock&) const = default;

private:
    std::vector<std::string> m_addOnIds;
};

// JSON array of the ids. Reading skips null and empty entries and throws on any other
// non-text entry.
void to_json(nlohmann::ordered_json& json, const AddOnStock& stock);
void from_json(const nlohmann::json& json, AddOnStock& stock);

} // namespace Veltrix::Parlora::VirtualCurrency
