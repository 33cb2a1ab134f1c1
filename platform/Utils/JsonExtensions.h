#pragma once

// Typed reads from JSON documents (nlohmann::json).
//
// Paths select a token the way JSON paths do: member names separated by ".", array
// indexes in brackets, and bracketed quoted names for members whose names hold "." or
// brackets: "nUB.id", "items[2].name", "['a.b'][0]", optionally after a leading "$".
// An empty path selects the document itself.
//
// Conversion of a token to a C++ type is lenient, as readers of server data expect:
// - bool: a boolean; a number (non-zero is true); the text "true" or "false" in any case.
// - integers: an integer; a floating-point number rounded to the nearest integer (halves
//   to even); a boolean as 1 or 0; a decimal text. Out of range is an OverflowException.
// - floating point: a number; a boolean as 1 or 0; a number written as text.
// - std::string: a text; a number as its culture-independent text; a boolean as "True"
//   or "False".
// - std::optional<T>: null gives no value, anything else converts to T.
// - std::vector<T>: an array, element by element.
// - nlohmann::json: the token itself.
// - other types: through their nlohmann from_json conversion.
// A null token converts to the type's default value. A token that cannot be converted is
// a FormatException.

#include "platform/WinUtils/Utils/Detail/Nullable.h"
#include "runtime/Exceptions.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Veltrix::Utils {

class JsonExtensions {
public:
    // The token at `propertyName` converted to T, or T's default value when the path
    // selects nothing or a null token. A malformed path is an ArgumentException.
    template <typename T>
    static T ParseProperty(const nlohmann::json& jObject, std::string_view propertyName)
    {
        return ParseProperty<T>(jObject, propertyName, T{});
    }

    template <typename T>
    static T ParseProperty(const nlohmann::json& jObject, std::string_view propertyName, T defaultValue)
    {
        static_assert(!std::is_pointer_v<T>, "read texts as std::string");
        const nlohmann::json* token = SelectToken(jObject, propertyName);
        if (!token || token->is_null())
            return defaultValue;
        return Convert<T>(*token);
    }

    // An array converted element by element; any other token as a list of one; a null
    // token as an empty list.
    template <typename T>
    static std::vector<T> AsList(const nlohmann::json& token)
    {
        if (token.is_null())
            return {};
        if (!token.is_array())
            return {Convert<T>(token)};
        std::vector<T> list;
        list.reserve(token.size());
        for (const auto& element : token)
            list.push_back(Convert<T>(element));
        return list;
    }

private:
    // The token `path` selects, or nullptr when there is none.
    static const nlohmann::json* SelectToken(const nlohmann::json& root, std::string_view path);

    template <typename T>
    static T Convert(const nlohmann::json& token);

    template <typename T>
    struct IsVector : std::false_type {};
    template <typename U>
    struct IsVector<std::vector<U>> : std::true_type {};

    static std::string Describe(const nlohmann::json& token);
    [[noreturn]] static void ThrowCannotConvert(const nlohmann::json& token, std::string_view typeName);
    static bool ToBool(const nlohmann::json& token);
    static int64_t ToInt64(const nlohmann::json& token, int64_t min, int64_t max);
    static uint64_t ToUInt64(const nlohmann::json& token, uint64_t max);
    static double ToDouble(const nlohmann::json& token);
    static std::string ToString(const nlohmann::json& token);
};

template <typename T>
T JsonExtensions::Convert(const nlohmann::json& token)
{
    if constexpr (std::same_as<T, nlohmann::json>) {
        return token;
    } else if constexpr (WinUtils::Utils::Detail::IsOptional<T>::value) {
        if (token.is_null())
            return std::nullopt;
        return Convert<typename T::value_type>(token);
    } else {
        if (token.is_null())
            return T{};
        if constexpr (std::same_as<T, bool>) {
            return ToBool(token);
        } else if constexpr (std::signed_integral<T>) {
            return static_cast<T>(ToInt64(token, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        } else if constexpr (std::unsigned_integral<T>) {
            return static_cast<T>(ToUInt64(token, std::numeric_limits<T>::max()));
        } else if constexpr (std::floating_point<T>) {
            return static_cast<T>(ToDouble(token));
        } else if constexpr (std::same_as<T, std::string>) {
            return ToString(token);
        } else if constexpr (IsVector<T>::value) {
            if (!token.is_array())
                ThrowCannotConvert(token, "a list");
            T list;
            list.reserve(token.size());
            for (const auto& element : token)
                list.push_back(Convert<typename T::value_type>(element));
            return list;
        } else {
            try {
                return token.get<T>();
            } catch (const nlohmann::json::exception& e) {
                throw Runtime::FormatException(e.what());
            }
        }
    }
}

} // namespace Veltrix::Utils
