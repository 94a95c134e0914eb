// SPDX-License-Identifier: MIT
#include "tools/payout/draw_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace zelvora {

// Both sorts are stable and start from 1..80 in ascending order, which is what hands equal weights
// to the lower number: if 3 and 7 weigh the same, 3 comes first on either card. An unstable sort
// would leave the order of ties open, and make compares whole orders. Slot 0 of weight is never
// read.
std::array<SeedCount::CardOrder, 2> DrawFigures::cardsOf(const PerNumber<double>& weight)
{
    std::array<int, DrawDeck::Size> numbers{};
    std::iota(numbers.begin(), numbers.end(), 1);
    const auto of = [&weight](int n) { return weight[static_cast<std::size_t>(n)]; };
    std::array<SeedCount::CardOrder, 2> cards{};
    std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) { return of(a) > of(b); });
    std::copy_n(numbers.begin(), MaxPicks, cards[MostDrawn].begin());
    std::iota(numbers.begin(), numbers.end(), 1);
    std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) { return of(a) < of(b); });
    std::copy_n(numbers.begin(), MaxPicks, cards[LeastDrawn].begin());
    return cards;
}

std::optional<std::string> DrawFigures::disagreement(const NumberChances::Chances& chances,
                                                     const SeedCount::Result& counted)
{
    // Without seeds there is no share to compare, and the division below would be by zero.
    if (counted.seeds == 0)
        return "no seeds were counted";
    for (int number = 1; number <= DrawDeck::Size; ++number) {
        const double worked = 100.0 * chances[static_cast<std::size_t>(number)];
        const double share = 100.0
            * static_cast<double>(counted.drawn[static_cast<std::size_t>(number)])
            / static_cast<double>(counted.seeds);
        // Written as a negated "within tolerance" so that a NaN on either side also counts as a
        // disagreement. For example, 25.00 against 25.06 lies 0.06 apart and fails, 25.00 against
        // 25.04 passes.
        if (!(std::fabs(worked - share) <= Tolerance)) {
            char message[200];
            std::snprintf(message, sizeof message,
                          "number %d: %.3f %% worked out from the exchange steps, but %.3f %% "
                          "counted over %llu seeds (more than %.2f points apart)",
                          number, worked, share, static_cast<unsigned long long>(counted.seeds),
                          Tolerance);
            return std::string(message);
        }
    }
    return std::nullopt;
}

std::variant<DrawFigures, std::string> DrawFigures::make(int threads)
{
    DrawFigures figures;
    figures.chances = NumberChances::fromExchanges();
    // Counting needs the cards before it knows which numbers come up most, so it takes them from
    // the worked-out chances and counts again only if the count ranks the numbers otherwise.
    figures.cards = cardsOf(figures.chances);
    figures.counted = SeedCount::count(0, ClockSeeds, figures.cards, threads);
    if (auto failure = disagreement(figures.chances, figures.counted))
        return *failure;
    PerNumber<double> drawn{};
    for (std::size_t n = 0; n < drawn.size(); ++n)
        drawn[n] = static_cast<double>(figures.counted.drawn[n]);
    const auto byCount = cardsOf(drawn);
    // The hits in counted belong to the cards that were passed to the count, so the two must be
    // replaced together. The whole order is compared, not just the set of numbers, because the
    // first k entries form the card of k numbers.
    if (byCount != figures.cards) {
        figures.cards = byCount;
        figures.counted = SeedCount::count(0, ClockSeeds, figures.cards, threads);
    }
    return figures;
}

}  // namespace zelvora
