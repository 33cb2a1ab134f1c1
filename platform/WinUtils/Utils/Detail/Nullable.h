#pragma once

// What "null" means for the values the utilities take: an empty raw or smart pointer, an
// empty std::function or an empty std::optional. Plain values and containers are never
// null. Collections may be passed directly or through one of those holders.

#include "runtime/Format.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>

namespace Veltrix::WinUtils::Utils::Detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsFunction : std::false_type {};
template <typename Signature>
struct IsFunction<std::function<Signature>> : std::true_type {};

template <typename T>
concept SmartPointer = requires(const T& t) {
    typename T::element_type;
    { t.get() } -> std::convertible_to<const typename T::element_type*>;
};

// A holder that can be null and, unless it is a function, dereferenced.
template <typename T>
concept Nullable = std::is_pointer_v<T> || std::is_null_pointer_v<T> || SmartPointer<T> || IsOptional<T>::value
    || IsFunction<T>::value;

template <typename T>
constexpr bool IsNull(const T& value)
{
    if constexpr (std::is_null_pointer_v<T>)
        return true;
    else if constexpr (IsOptional<T>::value)
        return !value.has_value();
    else if constexpr (Nullable<T>)
        return !static_cast<bool>(value);
    else
        return false;
}

// The text of a value as the "{0}" formatter writes it; the empty text for null.
template <typename T>
std::string TextOf(const T& value)
{
    if constexpr (Nullable<T> && !IsFunction<T>::value) {
        if (IsNull(value))
            return {};
        return Runtime::ToText(*value);
    } else {
        return Runtime::ToText(value);
    }
}

// The collection a parameter refers to, or nullptr when it is null. The pointer is const
// when the collection is reached through a const reference.
template <typename C>
auto RangeOf(C& collection)
{
    if constexpr (std::ranges::range<C>)
        return &collection;
    else if constexpr (Nullable<std::remove_const_t<C>>)
        return collection ? &*collection : nullptr;
    else
        static_assert(std::ranges::range<C>, "expects a collection or a nullable holder of one");
}

} // namespace Veltrix::WinUtils::Utils::Detail
