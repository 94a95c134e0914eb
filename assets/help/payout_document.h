// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace zelvora {

// Payout.hlp: the whole pay table and, for every number of picks, the exact chance of each
// paying number of hits, of winning anything, and the return to the player. A draw takes 20
// of 80 numbers, so for p picks the chance of h hits is C(p,h)·C(80−p,20−h) / C(80,20),
// computed here in whole numbers and rounded only when printed.
class PayoutDocument {
public:
    static constexpr int BoardSize = 80;
    static constexpr int DrawSize = 20;
    static constexpr int MaxPicks = 15;
    // Places after the decimal point of "1 in x" and of the return in percent.
    static constexpr int ChanceDecimals = 2;
    static constexpr int ReturnDecimals = 4;

    __extension__ typedef unsigned __int128 Wide;

    static std::uint64_t binomial(int n, int k);
    // The number of draws (of C(80,20)) that hit exactly hits of picks numbers.
    static std::uint64_t drawsWithHits(int picks, int hits);
    // numerator / denominator rounded half up to decimals places, with thousands separators.
    static std::string formatRatio(Wide numerator, Wide denominator, int decimals);

    static std::string html();
};

}  // namespace zelvora
