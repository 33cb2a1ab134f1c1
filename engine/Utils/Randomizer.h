#pragma once

#include "engine/Utils/PermutationSet.h"

#include <optional>
#include <vector>

namespace Veltrix::Core::Utils {

// Draws indexes in proportion to their weights, each weight being that many tickets in a
// bag drawn without replacement. Optionally a set of repeating indexes has a bag of its
// own: `RepeatNTimes` draws in a row come from it, then one from the main bag.
// Used from its owner's thread only.
class Randomizer {
public:
    explicit Randomizer(std::vector<int> weights) : mainWeights(std::move(weights)) {}

    const std::vector<int>& Weights() const { return mainWeights; }
    void SetWeights(std::vector<int> value) { mainWeights = std::move(value); }
    const std::optional<std::vector<int>>& RepeatingIndexes() const { return repeatingIndexes; }
    void SetRepeatingIndexes(std::optional<std::vector<int>> value) { repeatingIndexes = std::move(value); }
    int RepeatNTimes() const { return repeatNTimes; }
    void SetRepeatNTimes(int value) { repeatNTimes = value; }

    // The next index. The bags are filled on the first draw from the settings then.
    int getWeightedRandomIndex();

    // One independent weighted draw; -1 for no weights or when all are zero. Any thread.
    static int getWeightedRandomIndex(const std::vector<int>& weights);
    // A random integer in [0, n); 0 when n is 0. Any thread.
    static int RandomIndex(int n);

private:
    void FillPermutationSets();
    bool IsRepeating(int index) const;

    std::vector<int> mainWeights;
    std::optional<std::vector<int>> repeatingIndexes;
    std::vector<int> repeatingWeights;
    int repeatNTimes = 0;
    int repeatNTimesCurrent = 0;
    std::optional<PermutationSet<int>> mainPermutationSet;
    PermutationSet<int> repeatingPermutationSet;
};

} // namespace Veltrix::Core::Utils
