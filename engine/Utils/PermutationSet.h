#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace Veltrix::Core::Utils {

// A bag drawn from without replacement: every added value (each copy is one ticket) is
// drawn once per round; an empty bag refills from what was drawn, and the last draw of a
// round is never the first of the next. Used from its owner's thread only.
template <typename T>
class PermutationSet {
public:
    PermutationSet() = default;
    explicit PermutationSet(std::vector<T> values) : currentElements(std::move(values)) {}

    void Add(const T& value) { currentElements.push_back(value); }

    // The next value; T{} when the bag has never held anything.
    T Get()
    {
        bool refill = false;
        if (currentElements.empty()) {
            if (usedElements.empty())
                return T{};
            currentElements.swap(usedElements);
            refill = true;
        }
        // The most recently drawn value sits last after a refill; leave it out of the
        // first draw of the round.
        const std::size_t count = currentElements.size();
        const std::size_t excluded = refill && count > 1 ? 1 : 0;
        std::uniform_int_distribution<std::size_t> pick(0, count - 1 - excluded);
        const auto chosen = currentElements.begin() + static_cast<std::ptrdiff_t>(pick(random));
        T value = *chosen;
        currentElements.erase(chosen);
        usedElements.push_back(value);
        return value;
    }

    const std::vector<T>& CurrentElements() const { return currentElements; }
    const std::vector<T>& getUsedElements() const { return usedElements; }

private:
    std::mt19937 random{std::random_device{}()};
    std::vector<T> currentElements;
    std::vector<T> usedElements;
};

} // namespace Veltrix::Core::Utils
