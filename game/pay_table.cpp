// SPDX-License-Identifier: MIT
#include "game/pay_table.h"

#include <limits>

namespace zelvora {

namespace {

// Rows by picks 1..15, columns by hits 0..15; every pair not listed pays nothing.
using Row = std::array<int, PayTable::MaxHits + 1>;
constexpr std::array<Row, MaxPicks + 1> Multiples = {{
    /*  0 */ {},
    /*  1 */ {0, 3},
    /*  2 */ {0, 0, 12},
    /*  3 */ {0, 0, 1, 42},
    /*  4 */ {0, 0, 1, 3, 120},
    /*  5 */ {0, 0, 0, 1, 20, 480},
    /*  6 */ {0, 0, 0, 1, 4, 85, 1480},
    /*  7 */ {0, 0, 0, 0, 2, 22, 3300, 5250},
    /*  8 */ {0, 0, 0, 0, 0, 8, 85, 1480, 17000},
    /*  9 */ {0, 0, 0, 0, 1, 3, 40, 290, 3590, 18000},
    /* 10 */ {0, 0, 0, 0, 0, 1, 20, 120, 1000, 4000, 18000},
    /* 11 */ {0, 0, 0, 0, 0, 1, 8, 65, 360, 1800, 11000, 19000},
    /* 12 */ {0, 0, 0, 0, 0, 1, 4, 26, 210, 575, 1480, 7200, 25000},
    /* 13 */ {0, 0, 0, 0, 0, 0, 1, 16, 72, 680, 4000, 8000, 25000, 30000},
    /* 14 */ {0, 0, 0, 0, 0, 0, 1, 8, 35, 250, 750, 3000, 11000, 25000, 35000},
    /* 15 */ {0, 0, 0, 0, 0, 0, 1, 7, 25, 110, 285, 2150, 9500, 20000, 35000, 50000},
}};

std::int32_t saturate(std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : (value > high ? high : value));
}

}  // namespace

int PayTable::payMultiple(int picks, int hits)
{
    if (picks < 1 || picks > MaxPicks || hits < 0 || hits > MaxHits) {
        return 0;
    }
    return Multiples[static_cast<std::size_t>(picks)][static_cast<std::size_t>(hits)];
}

bool GameState::gameInPlay(int game) const
{
    switch (game) {
    case 1: return cards_[0].count >= 1;
    case 2: return cards_[1].count >= 1;
    case 3: return cards_[1].count >= 1 && playGame3_;
    default: return false;
    }
}

void GameState::chargeDraw(int bet)
{
    // The stake may go below zero; only the 32-bit bounds stop it.
    for (int game = 1; game <= GameCount; ++game) {
        if (gameInPlay(game)) {
            stake_ = saturate(std::int64_t{stake_} - bet);
        }
    }
}

DrawResult GameState::settleDraw(const DrawDeck::Drawn& drawn, int bet)
{
    DrawResult result;
    result.drawn = drawn;
    // Mark the drawn numbers once, then count each card's marked slots: 45 lookups instead of
    // 900 compares. An empty slot holds 0, which is never marked.
    std::array<bool, BoardNumbers + 1> isDrawn{};
    for (const int number : drawn) {
        if (number >= 1 && number <= BoardNumbers) {
            isDrawn[static_cast<std::size_t>(number)] = true;
        }
    }
    for (std::size_t g = 0; g < cards_.size(); ++g) {
        for (const int slot : cards_[g].numbers) {
            result.hits[g] += isDrawn[static_cast<std::size_t>(slot)];
        }
    }
    std::int64_t total = 0;
    for (int game = 1; game <= GameCount; ++game) {
        const auto g = static_cast<std::size_t>(game - 1);
        result.picks[g] = cards_[g].count;
        if (gameInPlay(game)) {
            result.win[g] = saturate(std::int64_t{bet}
                                     * PayTable::payMultiple(result.picks[g], result.hits[g]));
        }
        total += result.win[g];
    }
    result.totalWin = saturate(total);
    stake_ = saturate(std::int64_t{stake_} + result.totalWin);
    return result;
}

}  // namespace zelvora
