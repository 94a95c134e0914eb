// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "tools/payout/draw_figures.h"

namespace zelvora {

// Payout.hlp: the whole pay table; each number's chance of being drawn in this game, as a
// picture of the board and as a table; and for every number of picks the chance of each paying
// number of hits, of winning anything, and the return to the player, both on a fair draw and in
// this game with the numbers drawn most and least often. On a fair draw, for p picks the chance
// of h hits is C(p,h)·C(80−p,20−h) / C(80,20), computed here in whole numbers and rounded only
// when printed; this game's figures are counts over every seed.
class PayoutDocument {
public:
    // Places after the decimal point of "1 in x", of a number's chance in percent, and of a
    // return in percent.
    static constexpr int ChanceDecimals = 2;
    static constexpr int PercentDecimals = 2;
    static constexpr int ReturnDecimals = 1;

    // The picture of the board's chances, by its bare file name beside the document.
    struct Picture {
        std::string fileName;
        int width = 0;
        int height = 0;
    };

    __extension__ typedef unsigned __int128 Wide;

    static std::uint64_t binomial(int n, int k);
    // The number of draws (of C(80,20)) that hit exactly hits of picks numbers.
    static std::uint64_t drawsWithHits(int picks, int hits);
    // numerator / denominator rounded half up to decimals places, with thousands separators.
    static std::string formatRatio(Wide numerator, Wide denominator, int decimals);

    // Each number's share of all counted draws, in percent, indexed by number 1..80, and the
    // same as the document prints it ("29.85 %").
    static PerNumber<double> percentDrawn(const DrawFigures& figures);
    static std::string percentText(const DrawFigures& figures, int number);

    static std::string html(const DrawFigures& figures, const Picture& picture);
};

}  // namespace zelvora
