#pragma once

// Stack-like use of a list: push at the front, pop from either end. The list is passed
// directly or through a pointer or smart pointer; a null list is left alone.

#include "platform/WinUtils/Utils/Detail/Nullable.h"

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
        auto* target = WinUtils::Utils::Detail::MutableRangeOf(list);
        if (!target || WinUtils::Utils::Detail::IsNull(element))
            return;
        target->insert(target->begin(), std::forward<T>(element));
    }

    // Removes and returns the first element; nothing for a null or empty list.
    template <typename L>
    static auto PopFirst(L&& list)
    {
        auto* target = WinUtils::Utils::Detail::MutableRangeOf(list);
        using Value = typename std::remove_pointer_t<decltype(target)>::value_type;
        if (!target || target->empty())
            return std::optional<Value>();
        std::optional<Value> first(std::move(target->front()));
        target->erase(target->begin());
        return first;
    }

    // Removes and returns the last element; nothing for a null or empty list.
    template <typename L>
    static auto PopLast(L&& list)
    {
        auto* target = WinUtils::Utils::Detail::MutableRangeOf(list);
        using Value = typename std::remove_pointer_t<decltype(target)>::value_type;
        if (!target || target->empty())
            return std::optional<Value>();
        std::optional<Value> last(std::move(target->back()));
        target->pop_back();
        return last;
    }
};

} // namespace Veltrix::Utils
