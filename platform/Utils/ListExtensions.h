#pragma once

// Stack-like use of a list: push at the front, pop from either end. The list is passed
// directly or through a pointer or smart pointer; a null list is left alone.

#include "platform/WinUtils/Utils/Detail/Nullable.h"

#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace Veltrix::Utils {

class ListExtensions {
public:
    // Inserts `element` at the front; nothing for a null list or a null element.
    template <typename L, typename T>
    static void Push(L&& list, T&& element)
    {
        auto* target = WinUtils::Utils::Detail::RangeOf(list);
        if (!target || WinUtils::Utils::Detail::IsNull(element))
            return;
        target->insert(target->begin(), std::forward<T>(element));
    }

    // Removes and returns the first element; nothing for a null or empty list.
    template <typename L>
    static auto PopFirst(L&& list)
    {
        return Pop(list, true);
    }

    // Removes and returns the last element; nothing for a null or empty list.
    template <typename L>
    static auto PopLast(L&& list)
    {
        return Pop(list, false);
    }

private:
    template <typename L>
    static auto Pop(L& list, bool first)
    {
        auto* target = WinUtils::Utils::Detail::RangeOf(list);
        using Value = typename std::remove_pointer_t<decltype(target)>::value_type;
        if (!target || target->empty())
            return std::optional<Value>();
        const auto position = first ? target->begin() : std::prev(target->end());
        std::optional<Value> element(std::move(*position));
        target->erase(position);
        return element;
    }
};

} // namespace Veltrix::Utils
