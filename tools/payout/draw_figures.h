// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "tools/payout/number_chances.h"
#include "tools/payout/seed_count.h"

namespace zelvora {

// Everything the pay schedule says about this game's own draw: each number's chance worked out
// from the exchange steps, the count over every seed of the day, and the cards of the numbers
// drawn most and least often with their hits on every draw.
struct DrawFigures {
    // How far the two figures of one number may lie apart, in percentage points. The count over
    // all seeds strays from the worked-out chance by about 0.005 points by chance alone.
    static constexpr double Tolerance = 0.05;
    static constexpr std::size_t MostDrawn = 0;
    static constexpr std::size_t LeastDrawn = 1;

    NumberChances::Chances chances{};
    std::array<SeedCount::CardOrder, 2> cards{};
    SeedCount::Result counted;

    // Works both out, over all seeds on threads threads, and checks them against each other;
    // the failure names the first number whose two figures disagree.
    static std::variant<DrawFigures, std::string> make(int threads);

    // The first number (by number) whose counted share strays from its chance by more than
    // Tolerance, as a message with both figures; nothing when all agree.
    static std::optional<std::string> disagreement(const NumberChances::Chances& chances,
                                                   const SeedCount::Result& counted);
    // The 15 numbers drawn most often, most first, and the 15 drawn least often, least first;
    // equal weights go to the lower number first. weight is indexed by number 1..80.
    static std::array<SeedCount::CardOrder, 2> cardsOf(const PerNumber<double>& weight);
};

}  // namespace zelvora
