#pragma once

// Queries over collections that may be null: a collection is passed directly or through
// a pointer, smart pointer or std::optional, and a null one counts as empty.

#include "platform/WinUtils/Utils/Detail/Nullable.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ranges>
#include <string>

namespace Veltrix::WinUtils::Utils {

class CollectionUtils {
public:
    // Null or no elements.
    template <typename C>
    static bool IsEmpty(const C& collection)
    {
        const auto* range = Detail::RangeOf(collection);
        return !range || std::ranges::empty(*range);
    }

    // Number of elements; 0 for null.
    template <typename C>
    static size_t Count(const C& collection)
    {
        const auto* range = Detail::RangeOf(collection);
        return range ? static_cast<size_t>(std::ranges::distance(*range)) : 0;
    }

    // Not null, not empty, and no element is null.
    template <typename C>
    static bool HasElements(const C& collection)
    {
        const auto* range = Detail::RangeOf(collection);
        if (!range || std::ranges::empty(*range))
            return false;
        return std::ranges::none_of(*range, [](const auto& element) { return Detail::IsNull(element); });
    }

    // False for a null collection.
    template <typename C, typename T>
    static bool Contains(const C& collection, const T& element)
    {
        const auto* range = Detail::RangeOf(collection);
        return range && std::ranges::find(*range, element) != std::ranges::end(*range);
    }

    // Whether every element of `sourceCollection` is in `targetCollection`; both must not
    // be null (ArgumentNullException "Collection must not be null.").
    template <typename Target, typename Source>
    static bool ContainsAll(const Target& targetCollection, const Source& sourceCollection)
    {
        const auto* target = Detail::RangeOf(targetCollection);
        if (!target)
            throw Runtime::ArgumentNullException("targetCollection", "Collection must not be null.");
        const auto* source = Detail::RangeOf(sourceCollection);
        if (!source)
            throw Runtime::ArgumentNullException("sourceCollection", "Collection must not be null.");
        return std::ranges::all_of(*source, [&](const auto& element) {
            return std::ranges::find(*target, element) != std::ranges::end(*target);
        });
    }

    // The element at `index` in enumeration order. A null sequence is an
    // ArgumentNullException "Enumerable must not be null."; an index beyond the end an
    // ArgumentOutOfRangeException.
    template <typename C>
    static auto EnumerateElementAtIndex(const C& enumerable, size_t index)
    {
        const auto* range = Detail::RangeOf(enumerable);
        if (!range)
            throw Runtime::ArgumentNullException("enumerable", "Enumerable must not be null.");
        auto it = std::ranges::begin(*range);
        const auto end = std::ranges::end(*range);
        for (size_t i = 0; i < index && it != end; ++i)
            ++it;
        if (it == end)
            throw Runtime::ArgumentOutOfRangeException("index");
        return std::ranges::range_value_t<std::remove_cvref_t<decltype(*range)>>(*it);
    }

    template <typename C>
    static auto EnumerateFirstElement(const C& enumerable)
    {
        return EnumerateElementAtIndex(enumerable, 0);
    }

    // "[key=value, key=value]" in the map's order; the empty text for null.
    template <typename M>
    static std::string ToDebugString(const M& source)
    {
        const auto* map = Detail::RangeOf(source);
        if (!map)
            return {};
        std::string text = "[";
        bool first = true;
        for (const auto& [key, value] : *map) {
            if (!first)
                text += ", ";
            first = false;
            text += Detail::TextOf(key) + "=" + Detail::TextOf(value);
        }
        return text + "]";
    }
};

} // namespace Veltrix::WinUtils::Utils
