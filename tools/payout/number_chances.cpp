// SPDX-License-Identifier: MIT
#include "tools/payout/number_chances.h"

#include "game/draw_deck.h"

namespace zelvora {

NumberChances::Chances NumberChances::fromExchanges()
{
    constexpr int Size = DrawDeck::Size;
    constexpr int Partners = Size - 1;
    Chances chances{};
    for (int number = 1; number <= Size; ++number) {
        // at[p]: the chance that the number stands at position p (1..80) after the steps so far.
        std::array<double, Size + 1> at{};
        at[static_cast<std::size_t>(number)] = 1.0;
        for (int i = 1; i <= Size; ++i) {
            // Step i exchanges position i with a partner j uniform in 1..79. The number leaves i
            // for j, or comes to i from j; at 80 it waits for the last step.
            const double leaving = at[static_cast<std::size_t>(i)];
            double arriving = 0.0;
            for (int p = 1; p <= Partners; ++p) {
                if (p != i) {
                    const double moved = at[static_cast<std::size_t>(p)] / Partners;
                    at[static_cast<std::size_t>(p)] -= moved;
                    arriving += moved;
                }
            }
            at[static_cast<std::size_t>(i)] = arriving;
            for (int j = 1; j <= Partners; ++j)
                at[static_cast<std::size_t>(j)] += leaving / Partners;
        }
        double drawn = 0.0;
        for (int p = 1; p <= DrawCount; ++p)
            drawn += at[static_cast<std::size_t>(p)];
        chances[static_cast<std::size_t>(number)] = drawn;
    }
    return chances;
}

}  // namespace zelvora
