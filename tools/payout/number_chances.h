// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "game/board.h"

namespace zelvora {

// Each number's chance of being drawn, worked out from the deck's exchange steps with a perfectly
// uniform partner: where a number stands is followed step by step as a distribution over the 80
// positions, and its chance is the weight that ends on positions 1..20.
class NumberChances {
public:
    // Indexed by number 1..80; slot 0 is unused. Fractions, not percent.
    using Chances = PerNumber<double>;

    static Chances fromExchanges();
};

}  // namespace zelvora
