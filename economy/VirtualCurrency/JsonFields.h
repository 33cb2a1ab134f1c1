#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Veltrix::Parlora::VirtualCurrency {

// Strict readers of the members of stored currency records. A missing or null member
// gives the default, as a lenient reader of older records should; a member of another
// type, or a number that does not fit, throws std::invalid_argument naming the member.
// nlohmann's own get<int32_t> would silently cut 1e12 or 1.5 down to some int, and a
// stored balance must never be misread that way.
class JsonFields {
public:
    JsonFields() = delete;

    static void RequireObject(const nlohmann::json& json, const char* what)
    {
        if (!json.is_object())
            throw std::invalid_argument(std::string(what) + " is not a JSON object");
    }

    template <typename T>
    static T Read(const nlohmann::json& json, const char* name, T defaultValue)
    {
        const auto it = json.find(name);
        if (it == json.end() || it->is_null())
            return defaultValue;
        return As<T>(*it, name);
    }

    static std::optional<std::string> ReadOptionalText(const nlohmann::json& json, const char* name)
    {
        const auto it = json.find(name);
        if (it == json.end() || it->is_null())
            return std::nullopt;
        return As<std::string>(*it, name);
    }

    template <typename T>
    static T As(const nlohmann::json& value, const char* name)
    {
        if constexpr (std::is_same_v<T, bool>) {
            if (value.is_boolean())
                return value.get<bool>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (value.is_string())
                return value.get<std::string>();
        } else {
            static_assert(std::is_integral_v<T>);
            if (value.is_number_unsigned()) {
                const auto number = value.get<std::uint64_t>();
                if (number <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    return static_cast<T>(number);
            } else if (value.is_number_integer()) {
                const auto number = value.get<std::int64_t>();
                if (number >= std::numeric_limits<T>::min() && number <= std::numeric_limits<T>::max())
                    return static_cast<T>(number);
            }
        }
        throw std::invalid_argument(std::string("member \"") + name + "\" holds " + value.dump() + ", which is not a valid value");
    }
};

} // namespace Veltrix::Parlora::VirtualCurrency
