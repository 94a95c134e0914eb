// SPDX-License-Identifier: MIT
// Many whole draws played through the rules alone, as the window would play them: random picks
// and game switches, random options, real shuffles, and every result checked against a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "checked_game.h"
#include "game/draw_deck.h"
#include "game/pay_table.h"
#include "reference_pay_table.h"

namespace zelvora {
namespace {

using test::CheckedGame;
using Kind = PickOutcome::Kind;

std::int32_t saturated(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// What pickNumber must answer, worked out from the state before the pick.
PickOutcome expectedPick(const GameState& s, int n)
{
    if (n < 1 || n > 80 || s.boardLocked())
        return {Kind::Ignored, 0};
    if (s.card(3).count == MaxPicks)
        return {Kind::LimitReached, 0};
    if (s.isPicked(n))
        return {Kind::AlreadySelected, 0};
    return {Kind::Added, s.activeGame()};
}

class WholeDrawTest : public testing::Test {
protected:
    // mt19937's output is fixed by the standard; the bounded draw below is ours, so the run is
    // the same with every standard library.
    int uniform(int low, int high)
    {
        return low + static_cast<int>(random_() % static_cast<std::uint32_t>(high - low + 1));
    }
    bool chance(int percent) { return uniform(1, 100) <= percent; }

    std::mt19937 random_{20261220u};
};

TEST_F(WholeDrawTest, ManyDrawsKeepTheInvariantsAndTheStakeFormula)
{
    CheckedGame game;
    DrawDeck deck;
    int draws = 0, winning = 0, withGame3 = 0;
    for (int round = 0; round < 4000; ++round) {
        if (game.state().boardLocked() ? chance(40) : chance(5))
            game.newGame();
        if (game.state().canChangePlayGame3() && chance(30))
            game.setPlayGame3(!game.state().playGame3());
        if (chance(10))
            game.setSoundOn(chance(50));
        if (chance(10))
            game.setRevealDelayMs(uniform(1, 1000));
        if (chance(5))
            game.resetStake();

        const int attempts = uniform(0, 20);
        for (int a = 0; a < attempts; ++a) {
            if (chance(20)) {
                const int g = uniform(0, 3);
                const bool expected = g == 1 || (g == 2 && game.state().card(1).count > 0);
                EXPECT_EQ(game.selectGame(g), expected) << "selectGame(" << g << ")";
            } else {
                const int n = uniform(-1, 82);
                const PickOutcome expected = expectedPick(game.state(), n);
                EXPECT_EQ(game.pickNumber(n), expected) << "pickNumber(" << n << ")";
            }
        }

        // The draw, in the window's order: lock, charge, shuffle, reveal, settle.
        const int bet = uniform(1, 100);
        const GameState& s = game.state();
        const bool inPlay[3] = {s.card(1).count > 0, s.card(2).count > 0,
                                s.card(2).count > 0 && s.playGame3()};
        const int games = inPlay[0] + inPlay[1] + inPlay[2];
        for (int g = 1; g <= 3; ++g)
            EXPECT_EQ(s.gameInPlay(g), inPlay[g - 1]) << "Game " << g;
        const std::int32_t before = s.stake();

        game.lockBoard();
        game.chargeDraw(bet);
        const std::int32_t charged = game.state().stake();
        EXPECT_EQ(charged, saturated(std::int64_t{before} - std::int64_t{bet} * games));

        const auto seed = static_cast<std::uint32_t>(uniform(0, 86'399'999));
        deck.shuffle(seed);
        const DrawDeck::Drawn drawn = deck.drawnNumbers();
        // A click in the middle of the reveal does nothing.
        EXPECT_EQ(game.pickNumber(uniform(1, 80)), (PickOutcome{Kind::Ignored, 0}));

        const DrawResult result = game.settleDraw(drawn, bet);
        EXPECT_EQ(result.drawn, drawn);
        std::int64_t total = 0;
        for (int g = 1; g <= 3; ++g) {
            const Card& card = game.state().card(g);
            int hits = 0;
            for (int k = 1; k <= card.count; ++k)
                hits += std::count(drawn.begin(), drawn.end(), card.slot(k)) > 0;
            const std::int64_t win =
                inPlay[g - 1] ? std::int64_t{bet} * test::referenceMultiple(card.count, hits) : 0;
            EXPECT_EQ(result.picksOf(g), card.count) << "Game " << g;
            EXPECT_EQ(result.hitsOf(g), hits) << "Game " << g;
            EXPECT_EQ(result.winOf(g), win) << "Game " << g;
            total += win;
        }
        EXPECT_EQ(result.totalWin, total);
        EXPECT_EQ(game.state().stake(),
                  saturated(std::int64_t{before} - std::int64_t{bet} * games + total));

        ASSERT_FALSE(HasFailure()) << "round " << round << ", seed " << seed << ", bet " << bet;
        ++draws;
        winning += total > 0;
        withGame3 += inPlay[2];
    }
    // The random play reached the interesting paths.
    EXPECT_GT(winning, 100);
    EXPECT_GT(withGame3, 100);
    EXPECT_EQ(draws, 4000);
}

}  // namespace
}  // namespace zelvora
