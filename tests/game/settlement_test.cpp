// SPDX-License-Identifier: MIT
// Charging and settling one draw: which games are in play, hits, wins and the stake.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "checked_game.h"
#include "game/pay_table.h"

namespace zelvora {
namespace {

using test::CheckedGame;
using Triple = std::array<std::int32_t, 3>;

// Both ends are included. range(1, 0) and range(41, 40) give empty lists, which the in-play cases
// below use for a card without picks.
std::vector<int> range(int first, int last)
{
    std::vector<int> out(static_cast<std::size_t>(last - first + 1));
    std::iota(out.begin(), out.end(), first);
    return out;
}

// 20 distinct numbers: the given ones first, then numbers on no card.
DrawDeck::Drawn drawnWith(const std::vector<int>& wanted, const GameState& state)
{
    DrawDeck::Drawn drawn{};
    std::size_t k = 0;
    // wanted holds at most 20 numbers, the size of a draw.
    for (const int n : wanted)
        drawn[k++] = n;
    // Fills upward from 1, skipping every picked number and every wanted one, so the hits are
    // exactly the picks listed in wanted. With 1 to 5 both picked and wanted, the rest becomes 6
    // to 20. At most 15 numbers are picked, so there are enough free ones.
    for (int n = 1; n <= 80 && k < drawn.size(); ++n)
        if (!state.isPicked(n) && std::find(wanted.begin(), wanted.end(), n) == wanted.end())
            drawn[k++] = n;
    // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(k, drawn.size()) << "not enough free numbers to draw";
    return drawn;
}

// Builds a board ready for a draw. The option comes first because it is fixed once a number is
// picked, Game 1 comes before Game 2 because Game 2 needs a pick there, and the lock comes last
// because it stops picking. A test that wants other picks afterwards has to call newGame first.
CheckedGame gameWith(const std::vector<int>& game1, const std::vector<int>& game2, bool playGame3)
{
    CheckedGame game;
    game.setPlayGame3(playGame3);
    game.pickAll(1, game1);
    game.pickAll(2, game2);
    game.lockBoard();
    return game;
}

struct InPlayCase {
    // The number of picks on the card, not a number on the board.
    int game1;
    int game2;
    bool playGame3;
    // Index 0 is Game 1.
    std::array<bool, 3> inPlay;
};

TEST(SettlementTest, Game3IsInPlayOnGame2sCountNotItsOwn)
{
    // With 1 + 0 or 15 + 0 picks the card of Game 3 is not empty, yet the game stays out of play
    // because Game 2 has no picks. One pick on Game 2 brings it in, provided the option is on.
    const InPlayCase cases[] = {
        {0, 0, true, {false, false, false}}, {1, 0, true, {true, false, false}},
        {15, 0, true, {true, false, false}}, {1, 0, false, {true, false, false}},
        {1, 1, true, {true, true, true}},    {1, 1, false, {true, true, false}},
        {1, 14, true, {true, true, true}},   {7, 8, false, {true, true, false}},
    };
    for (const InPlayCase& c : cases) {
        // Game 1 picks from 1 upward and Game 2 from 41 upward, so the two lists never share a
        // number.
        const CheckedGame game = gameWith(range(1, c.game1), range(41, 40 + c.game2), c.playGame3);
        for (int g = 1; g <= 3; ++g)
            EXPECT_EQ(game.state().gameInPlay(g), c.inPlay[static_cast<std::size_t>(g - 1)])
                << "Game " << g << " with " << c.game1 << " + " << c.game2 << " picks, playGame3 "
                << c.playGame3;
        for (const int g : {0, 4, -1, INT_MIN, INT_MAX})
            EXPECT_FALSE(game.state().gameInPlay(g)) << g;
    }
}

struct SettleCase {
    std::string name;
    std::vector<int> game1;
    std::vector<int> game2;
    bool playGame3;
    int bet;
    // The picks that the draw will hit; drawnWith fills the other places with numbers on no card.
    std::vector<int> drawnPicks;
    // The bet times the number of games in play, as a positive amount taken off the stake.
    std::int32_t charge;
    // Picks and hits are counted for all three cards, even for a game that is not in play; only
    // its win is forced to 0.
    Triple picks;
    Triple hits;
    Triple win;
    std::int32_t totalWin;
};
void PrintTo(const SettleCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettleDrawTest : public testing::TestWithParam<SettleCase> {};

TEST_P(SettleDrawTest, ChargesCountsAndPays)
{
    const SettleCase& c = GetParam();
    CheckedGame game = gameWith(c.game1, c.game2, c.playGame3);
    const DrawDeck::Drawn drawn = drawnWith(c.drawnPicks, game.state());

    game.chargeDraw(c.bet);
    EXPECT_EQ(1000 - game.state().stake(), c.charge);
    // Taken between charge and settlement, so the last check sees the win alone.
    const std::int32_t charged = game.state().stake();

    const DrawResult result = game.settleDraw(drawn, c.bet);
    EXPECT_EQ(result.drawn, drawn);
    EXPECT_EQ(result.picks, c.picks);
    EXPECT_EQ(result.hits, c.hits);
    EXPECT_EQ(result.win, c.win);
    EXPECT_EQ(result.totalWin, c.totalWin);
    // The accessors count games from 1, the arrays from 0.
    for (int g = 1; g <= 3; ++g) {
        EXPECT_EQ(result.picksOf(g), c.picks[static_cast<std::size_t>(g - 1)]);
        EXPECT_EQ(result.hitsOf(g), c.hits[static_cast<std::size_t>(g - 1)]);
        EXPECT_EQ(result.winOf(g), c.win[static_cast<std::size_t>(g - 1)]);
    }
    // A game outside 1 to 3 reads as a win of 0.
    EXPECT_EQ(result.winOf(0), 0);
    EXPECT_EQ(result.winOf(4), 0);
    EXPECT_EQ(game.state().stake(), charged + c.totalWin);
}

// ThreeAndFourAtBet10 in numbers: three games at 10 cost 30. Two of three pays 1 × 10, three of
// four pays 3 × 10 and five of seven pays 22 × 10, in total 260. In FourAndFourWithoutGame3 the
// third card has seven hits of eight, which the table pays, but with the option off it neither
// costs nor wins anything. FifteenPicksFiveHits stops one hit short of the lowest paying entry for
// 15 picks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettleDrawTest,
    testing::Values(
        SettleCase{"NothingPicked", {}, {}, true, 10, {}, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
        // Game 3 holds the same five numbers and all are hit, but Game 2 is empty.
        SettleCase{"OnlyGame1WithGame3Option",
                   range(1, 5),
                   {},
                   true,
                   2,
                   range(1, 5),
                   2,
                   {5, 0, 5},
                   {5, 0, 5},
                   {960, 0, 0},
                   960},
        SettleCase{"ThreeAndFourAtBet10",
                   {1, 2, 3},
                   {4, 5, 6, 7},
                   true,
                   10,
                   {1, 2, 4, 5, 6},
                   30,
                   {3, 4, 7},
                   {2, 3, 5},
                   {10, 30, 220},
                   260},
        SettleCase{"FourAndFourWithoutGame3",
                   {1, 2, 3, 4},
                   {5, 6, 7, 8},
                   false,
                   1,
                   {1, 2, 3, 4, 5, 6, 7},
                   2,
                   {4, 4, 8},
                   {4, 3, 7},
                   {120, 3, 0},
                   123},
        SettleCase{
            "OnePickDrawn", {42}, {}, true, 5, {42}, 5, {1, 0, 1}, {1, 0, 1}, {15, 0, 0}, 15},
        SettleCase{"OnePickNotDrawn", {42}, {}, true, 5, {}, 5, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}, 0},
        SettleCase{
            "TwoPicksOneHit", {8, 9}, {}, true, 50, {9}, 50, {2, 0, 2}, {1, 0, 1}, {0, 0, 0}, 0},
        SettleCase{"ThreePicksTwoHitsPayTheBetBack",
                   {8, 9, 10},
                   {},
                   true,
                   7,
                   {8, 10},
                   7,
                   {3, 0, 3},
                   {2, 0, 2},
                   {7, 0, 0},
                   7},
        SettleCase{"FifteenPicksFiveHits",
                   range(66, 80),
                   {},
                   true,
                   100,
                   range(66, 70),
                   100,
                   {15, 0, 15},
                   {5, 0, 5},
                   {0, 0, 0},
                   0},
        SettleCase{"FifteenOfFifteenAtBet100",
                   range(66, 80),
                   {},
                   true,
                   100,
                   range(66, 80),
                   100,
                   {15, 0, 15},
                   {15, 0, 15},
                   {5'000'000, 0, 0},
                   5'000'000},
        SettleCase{"OneAndOneWithGame3",
                   {1},
                   {2},
                   true,
                   1,
                   {1, 2},
                   3,
                   {1, 1, 2},
                   {1, 1, 2},
                   {3, 3, 12},
                   18},
        // The largest possible draw: 14 of 14, 1 of 1 and 15 of 15 at bet 100.
        SettleCase{"LargestDraw",
                   range(1, 14),
                   {15},
                   true,
                   100,
                   range(1, 15),
                   300,
                   {14, 1, 15},
                   {14, 1, 15},
                   {3'500'000, 300, 5'000'000},
                   8'500'300}),
    [](const testing::TestParamInfo<SettleCase>& info) { return info.param.name; });

TEST(SettlementTest, StakeFiveWithTwoGamesAtBet10)
{
    // Bring the stake to 5 with one game in play first; the bet is never checked.
    CheckedGame single = gameWith({10}, {}, false);
    single.chargeDraw(995);
    ASSERT_EQ(single.state().stake(), 5);
    // Clears the picks and the lock but keeps the stake of 5 and the switched-off Game 3 option,
    // so the next charge is for two games.
    single.newGame();
    single.pickAll(1, {10});
    single.pickAll(2, {20});
    single.lockBoard();

    single.chargeDraw(10);
    // 5 - 2 × 10 = -15: the charge goes through although the stake does not cover it.
    EXPECT_EQ(single.state().stake(), -15);
    const DrawResult result = single.settleDraw(drawnWith({10}, single.state()), 10);
    // One of one pays 3 × 10 on Game 1. 20 is picked but not wanted, so drawnWith leaves it out
    // and Game 2 wins nothing.
    EXPECT_EQ(result.totalWin, 30);
    EXPECT_EQ(single.state().stake(), 15);
}

TEST(SettlementTest, DrawsGoOnBelowZero)
{
    CheckedGame game = gameWith({10}, {20}, true);
    // One list serves all 40 draws, because the picks do not change between them.
    const DrawDeck::Drawn miss = drawnWith({}, game.state());
    for (int draw = 1; draw <= 40; ++draw) {
        game.chargeDraw(100);
        game.settleDraw(miss, 100);
        // Three games at 100 cost 300 a draw. The fourth draw takes the stake to -200 and the
        // fortieth to -11000.
        EXPECT_EQ(game.state().stake(), 1000 - 300 * draw);
    }
}

// Empty slots hold 0: a drawn list of zeros must not hit them.
TEST(SettlementTest, ZerosInTheDrawAreNeverHits)
{
    // Three picks leave slots 4 to 15 of the card at 0.
    CheckedGame game = gameWith({1, 2, 3}, {}, true);
    game.chargeDraw(1);
    const DrawResult result = game.settleDraw(DrawDeck::Drawn{}, 1);
    EXPECT_EQ(result.hits, (Triple{0, 0, 0}));
    EXPECT_EQ(result.totalWin, 0);
}

TEST(SettlementTest, NumbersOffTheBoardInTheDrawAreHarmless)
{
    CheckedGame game = gameWith({1, 2}, {3}, true);
    DrawDeck::Drawn drawn{};
    // Every place starts at -1 and four are then replaced. 1 is the only number on the board, so
    // Game 1 and the card of Game 3 get one hit each. The extreme values would expose a lookup
    // that used a drawn number as an index without checking its range.
    drawn.fill(-1);
    drawn[0] = 1;
    drawn[1] = 81;
    drawn[2] = INT_MIN;
    drawn[3] = INT_MAX;
    const DrawResult result = game.settleDraw(drawn, 1);
    EXPECT_EQ(result.hits, (Triple{1, 0, 1}));
}

// Hundreds of top prizes in a row reach the top of the 32-bit range, where the stake stops.
TEST(SettlementTest, StakeStopsAtTheUpperBound)
{
    CheckedGame game = gameWith(range(66, 80), {}, true);
    const DrawDeck::Drawn all = drawnWith(range(66, 80), game.state());
    // Held in 64 bits, so the expected value can pass the 32-bit bound before it is clamped for
    // comparison.
    std::int64_t exact = game.state().stake();
    // Only Game 1 is in play, so each draw costs 100 and pays 50000 × 100, a gain of 4,999,900.
    // The bound is reached at draw 430, and the remaining draws run against it.
    for (int draw = 0; draw < 450; ++draw) {
        game.chargeDraw(100);
        const std::int32_t charged = game.state().stake();
        EXPECT_EQ(charged, std::min<std::int64_t>(exact, INT32_MAX) - 100);
        game.settleDraw(all, 100);
        // Rebuilt from the stake actually held, not summed from the start. What was cut off at the
        // bound is lost, so the next charge counts down from INT32_MAX itself.
        exact = std::int64_t{charged} + 5'000'000;
        EXPECT_EQ(game.state().stake(), std::min<std::int64_t>(exact, INT32_MAX));
    }
    EXPECT_EQ(game.state().stake(), INT32_MAX);
}

// Bets the window never sends are still no reason for undefined behaviour: every sum saturates.
struct ExtremeBetCase {
    std::string name;
    // Charge and settlement each take their own bet; the cases below pass the same value to both.
    int chargeBet;
    int settleBet;
    // The stake after the charge, not the amount charged.
    std::int32_t charged;
    Triple win;
    std::int32_t totalWin;
    std::int32_t stake;
};
void PrintTo(const ExtremeBetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExtremeBetTest : public testing::TestWithParam<ExtremeBetCase> {};

TEST_P(ExtremeBetTest, SaturatesWithoutOverflow)
{
    const ExtremeBetCase& c = GetParam();
    // 14 of 14, 1 of 1, 15 of 15: every game wins.
    CheckedGame game = gameWith(range(1, 14), {15}, true);
    game.chargeDraw(c.chargeBet);
    EXPECT_EQ(game.state().stake(), c.charged);
    const DrawResult result = game.settleDraw(drawnWith(range(1, 15), game.state()), c.settleBet);
    EXPECT_EQ(result.win, c.win);
    EXPECT_EQ(result.totalWin, c.totalWin);
    EXPECT_EQ(game.state().stake(), c.stake);
}

// HugeBet stops at a bound three times: the charge takes the stake to INT32_MIN, each win stops at
// INT32_MAX, and so does their total. Adding the two gives -1. LargeBet shows that the total is
// clamped before it is added: from a stake of -299,000 the result is INT32_MAX - 299,000, whereas
// adding the unclamped wins would have ended at INT32_MAX. A negative bet turns the signs around,
// so the charge raises the stake and the wins lower it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremeBetTest,
    testing::Values(
        ExtremeBetCase{"HugeBet",
                       INT_MAX,
                       INT_MAX,
                       INT32_MIN,
                       {INT32_MAX, INT32_MAX, INT32_MAX},
                       INT32_MAX,
                       -1},
        ExtremeBetCase{"HugeNegativeBet",
                       INT_MIN,
                       INT_MIN,
                       INT32_MAX,
                       {INT32_MIN, INT32_MIN, INT32_MIN},
                       INT32_MIN,
                       -1},
        // 3 × 100,000 charged; wins of 35000, 3 and 50000 times 100,000 each pass the bound.
        ExtremeBetCase{"LargeBet",
                       100'000,
                       100'000,
                       1000 - 300'000,
                       {INT32_MAX, 300'000, INT32_MAX},
                       INT32_MAX,
                       INT32_MAX - 299'000},
        ExtremeBetCase{
            "NegativeBet", -10, -10, 1030, {-350'000, -30, -500'000}, -850'030, 1030 - 850'030},
        ExtremeBetCase{"ZeroBet", 0, 0, 1000, {0, 0, 0}, 0, 1000}),
    [](const testing::TestParamInfo<ExtremeBetCase>& info) { return info.param.name; });

TEST(SettlementTest, StakeStopsAtTheLowerBoundAndComesBack)
{
    CheckedGame game = gameWith({1}, {2}, true);
    game.chargeDraw(INT_MAX);
    EXPECT_EQ(game.state().stake(), INT32_MIN);
    // A second charge at the bound must leave the stake there, not wrap round to a positive value.
    game.chargeDraw(INT_MAX);
    EXPECT_EQ(game.state().stake(), INT32_MIN);
    const DrawResult result = game.settleDraw(drawnWith({1, 2}, game.state()), 1);
    // One of one pays 3 on each of Games 1 and 2, and two of two pays 12 on Game 3.
    EXPECT_EQ(result.totalWin, 18);
    // The part of the charges beyond the bound is not remembered, so the win counts up from
    // INT32_MIN at once.
    EXPECT_EQ(game.state().stake(), INT32_MIN + 18);
    game.resetStake();
    EXPECT_EQ(game.state().stake(), 1000);
}

}  // namespace
}  // namespace zelvora
