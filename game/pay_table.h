// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "game/draw_deck.h"
#include "game/game_state.h"

namespace zelvora {

// The one pay table of all three games: (picks on the card, hits) -> multiple of the bet.
class PayTable {
public:
    static constexpr int MaxHits = MaxPicks;
    // The listed multiple, 0 for every pair the table does not list (also any out-of-range pair).
    static int payMultiple(int picks, int hits);
};

// The outcome of one draw. Per-game arrays are indexed by game - 1.
struct DrawResult {
    DrawDeck::Drawn drawn{};
    std::array<std::int32_t, GameCount> picks{};
    std::array<std::int32_t, GameCount> hits{};
    std::array<std::int32_t, GameCount> win{};
    std::int32_t totalWin = 0;

    std::int32_t picksOf(int game) const { return at(picks, game); }
    std::int32_t hitsOf(int game) const { return at(hits, game); }
    std::int32_t winOf(int game) const { return at(win, game); }

private:
    static std::int32_t at(const std::array<std::int32_t, GameCount>& a, int game)
    {
        return game >= 1 && game <= GameCount ? a[static_cast<std::size_t>(game - 1)] : 0;
    }
};

}  // namespace zelvora
