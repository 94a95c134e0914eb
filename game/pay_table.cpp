// SPDX-License-Identifier: MIT
#include "game/pay_table.h"

namespace zelvora {

namespace {

// Rows by picks 1..15, columns by hits 0..15; every pair not listed pays nothing.
using Row = std::array<int, PayTable::MaxHits + 1>;
// Row 0 is a placeholder that lets the pick count index the table directly. Short rows are
// zero-filled to 16 columns, so more hits than picks also reads 0. With 8 picks and 5 hits the
// entry is 8, so a bet of 5 wins 40.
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

}  // namespace

int PayTable::payMultiple(int picks, int hits)
{
    // Both indexes must be checked before the lookup, since std::array's operator[] does no
    // checking that can be relied on.
    if (picks < 1 || picks > MaxPicks || hits < 0 || hits > MaxHits)
        return 0;
    return Multiples[static_cast<std::size_t>(picks)][static_cast<std::size_t>(hits)];
}

}  // namespace zelvora
