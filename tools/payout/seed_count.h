// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "game/draw_deck.h"

namespace zelvora {

// Counts what the game's own DrawDeck draws for a range of seeds: how often each number is
// drawn, and how many hits each of two nested families of cards gets. A draw is a function of
// its seed alone and the clock gives ClockSeeds seeds, so the whole range is every draw the game
// can make.
class SeedCount {
public:
    // Cards by order of choice: the card of k numbers is the first k of them.
    using CardOrder = std::array<int, MaxPicks>;
    // hits[k][h]: the draws in which the card of k numbers (1..15) has h hits.
    using HitCounts = std::array<std::array<std::uint64_t, MaxPicks + 1>, MaxPicks + 1>;
    using SourceFactory = std::function<std::unique_ptr<RandomSource>()>;

    struct Result {
        std::uint64_t seeds = 0;
        // Indexed by number 1..80; slot 0 stays 0.
        PerNumber<std::uint64_t> drawn{};
        std::array<HitCounts, 2> hits{};
    };

    // Counts the seeds first..last-1 on threads threads (at least 1) for the two card orders.
    // The deck is made with makeSource's generator, or the game's own when it is empty.
    static Result count(std::uint32_t first, std::uint32_t last,
                        const std::array<CardOrder, 2>& orders, int threads,
                        const SourceFactory& makeSource = {});
};

}  // namespace zelvora
