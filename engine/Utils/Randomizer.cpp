/*
 * Fills the main and repeating bags from the weights on the first draw and alternates between
 * them; the static draws use the shared generator and walk the cumulative weights.
 */
#include "engine/Utils/Randomizer.h"

#include "engine/Utils/Util.h"
#include "runtime/Exceptions.h"

#include <algorithm>
#include <numeric>

namespace Veltrix::Core::Utils {

namespace {

void AddTickets(PermutationSet<int>& set, int index, int weight)
{
    for (int ticket = 0; ticket < weight; ++ticket)
        set.Add(index);
}

} // namespace

int Randomizer::getWeightedRandomIndex()
{
    if (!mainPermutationSet)
        FillPermutationSets();
    // With RepeatNTimes 2 the draws go repeating, repeating, main, then repeat that pattern.
    if (repeatNTimesCurrent >= 1) {
        --repeatNTimesCurrent;
        return repeatingPermutationSet.Get();
    }
    repeatNTimesCurrent = repeatNTimes;
    return mainPermutationSet->Get();
}

void Randomizer::FillPermutationSets()
{
    // Runs once: later weight or index changes no longer reach the bags.
    mainPermutationSet.emplace();
    const int count = static_cast<int>(mainWeights.size());
    for (int index = 0; index < count; ++index) {
        if (!IsRepeating(index))
            AddTickets(*mainPermutationSet, index, mainWeights[static_cast<std::size_t>(index)]);
    }
    if (repeatingIndexes) {
        repeatingWeights.clear();
        for (const int index : *repeatingIndexes) {
            // A repeating index outside the weights gets weight 0 and so no tickets.
            const int weight = index >= 0 && index < count ? mainWeights[static_cast<std::size_t>(index)] : 0;
            repeatingWeights.push_back(weight);
            AddTickets(repeatingPermutationSet, index, weight);
        }
    }
    repeatNTimesCurrent = repeatNTimes;
}

bool Randomizer::IsRepeating(int index) const
{
    return repeatingIndexes && std::find(repeatingIndexes->begin(), repeatingIndexes->end(), index) != repeatingIndexes->end();
}

int Randomizer::getWeightedRandomIndex(const std::vector<int>& weights)
{
    // Sums in long long so the total is not limited to int.
    const long long sum = std::accumulate(weights.begin(), weights.end(), 0LL);
    if (sum <= 0)
        return -1;
    std::uniform_int_distribution<long long> pick(0, sum - 1);
    const long long drawn = Veltrix::Utils::Util::rand(pick);
    long long running = 0;
    // Weights {2,0,3}: drawn is in [0,4], and 0–1 give index 0 while 2–4 give index 2, because a
    // zero weight never lifts the running total past drawn.
    for (std::size_t index = 0; index < weights.size(); ++index) {
        running += weights[index];
        if (running > drawn)
            return static_cast<int>(index);
    }
    return -1;
}

int Randomizer::RandomIndex(int n)
{
    if (n < 0)
        throw Runtime::ArgumentOutOfRangeException("maxValue");
    // An n of 0 is widened to 1, so the range [0,0] is valid and yields 0.
    std::uniform_int_distribution<int> pick(0, std::max(n, 1) - 1);
    return Veltrix::Utils::Util::rand(pick);
}

} // namespace Veltrix::Core::Utils
