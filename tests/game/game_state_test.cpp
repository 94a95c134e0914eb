// SPDX-License-Identifier: MIT
// Picking, its refusals, the game switch, New Game and Reset, each run through CheckedGame so
// that every invariant is checked after every operation.
#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "checked_game.h"
#include "game/game_state.h"

namespace zelvora {
namespace {

using test::CheckedGame;
using Kind = PickOutcome::Kind;

// Both ends are included, so range(1, 15) gives 15 numbers. last must be at least first - 1, which
// gives an empty list; anything lower would turn a negative count into a huge size.
std::vector<int> range(int first, int last)
{
    std::vector<int> out(static_cast<std::size_t>(last - first + 1));
    std::iota(out.begin(), out.end(), first);
    return out;
}

TEST(GameStateTest, NewStateHasTheStartingValues)
{
    const GameState state;
    EXPECT_EQ(state.stake(), 1000);
    EXPECT_EQ(state.revealDelayMs(), 400);
    EXPECT_EQ(state.activeGame(), 1);
    EXPECT_TRUE(state.playGame3());
    EXPECT_TRUE(state.soundOn());
    EXPECT_FALSE(state.boardLocked());
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(state.card(g), Card{}) << "Game " << g;
    for (int n = 1; n <= 80; ++n)
        EXPECT_FALSE(state.isPicked(n)) << n;
    EXPECT_TRUE(test::invariantsHold(state, {}));
    // The constants are pinned to literals as well, so changing a constant and the starting state
    // together still fails here.
    EXPECT_EQ(MaxPicks, 15);
    EXPECT_EQ(StartingStake, 1000);
    EXPECT_EQ(DefaultRevealDelayMs, 400);
}

TEST(GameStateTest, OutOfRangeQueriesAreEmptyNotUndefined)
{
    CheckedGame game;
    // 1 and 80 are the picks next to the ends of the board. A query that clamped 0 or 81 to the
    // nearest number would therefore answer true and be caught.
    game.pickAll(1, {1, 80});
    for (const int g : {0, 4, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(game.state().card(g), Card{}) << "card " << g;
    for (const int n : {0, 81, -1, INT_MIN, INT_MAX})
        EXPECT_FALSE(game.state().isPicked(n)) << n;
    // Slots count from 1 to 15, and slot 1 holds a pick here, so reading slot 0 as slot 1 would
    // show up.
    for (const int k : {0, 16, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(game.state().card(1).slot(k), 0) << "slot " << k;
}

// The checks run in a fixed order and the first that applies decides: locked board, then the
// limit of 15, then a number already picked.
struct PickCase {
    std::string name;
    std::vector<int> game1;
    // Picked after game1, since Game 2 cannot be selected while Game 1 is empty.
    std::vector<int> game2;
    int active;
    bool locked;
    int number;
    // Added carries the game that took the number; every refusal carries 0.
    PickOutcome expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

class PickOrderTest : public testing::TestWithParam<PickCase> {};

TEST_P(PickOrderTest, FirstApplicableCheckDecides)
{
    const PickCase& c = GetParam();
    CheckedGame game;
    game.pickAll(1, c.game1);
    game.pickAll(2, c.game2);
    // The active game is set after all picks, so a case can fill Game 2 and still make its attempt
    // on Game 1. BackToGame1AfterGame2 does this.
    ASSERT_TRUE(game.selectGame(c.active));
    // Locking comes last because a locked board ignores picks and would leave the setup
    // incomplete.
    if (c.locked)
        game.lockBoard();
    // A failed check during setup does not stop the test by itself. Stopping here keeps the
    // outcome below from being judged on a wrong board.
    ASSERT_FALSE(testing::Test::HasFailure()) << "setting up";

    EXPECT_EQ(game.pickNumber(c.number), c.expected);
}

// As many numbers as both cards may hold together, so the board is full while 16 to 80 are still
// free.
const std::vector<int> Fifteen = range(1, 15);

// The order shows where several refusals apply at once. FifteenThenPickedNumber is both over the
// limit and already picked, and the limit wins. LockedWithFifteen meets all three conditions and
// is ignored. OutOfRangeWithFifteen shows that a number off the board is ignored before the limit
// is looked at. FifteenthPickIsAccepted starts from 7 + 7 = 14 picks, the last count that leaves
// room.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickOrderTest,
    testing::Values(
        PickCase{"FreshNumberGoesToGame1", {}, {}, 1, false, 7, {Kind::Added, 1}},
        PickCase{"FreshNumberGoesToActiveGame2", {3}, {4}, 2, false, 7, {Kind::Added, 2}},
        PickCase{"BackToGame1AfterGame2", {3}, {4}, 1, false, 80, {Kind::Added, 1}},
        PickCase{"FourteenthPickIsAccepted", range(1, 13), {}, 1, false, 14, {Kind::Added, 1}},
        PickCase{
            "FifteenthPickIsAccepted", range(1, 7), range(8, 14), 2, false, 80, {Kind::Added, 2}},
        PickCase{"AlreadyOnActiveCard", {3, 7}, {}, 1, false, 7, {Kind::AlreadySelected, 0}},
        PickCase{"OnGame1WhileGame2Active", {3}, {4}, 2, false, 3, {Kind::AlreadySelected, 0}},
        PickCase{"OnGame2WhileGame1Active", {3}, {4}, 1, false, 4, {Kind::AlreadySelected, 0}},
        PickCase{"FifteenThenFreshNumber", Fifteen, {}, 1, false, 16, {Kind::LimitReached, 0}},
        PickCase{"FifteenThenPickedNumber", Fifteen, {}, 1, false, 15, {Kind::LimitReached, 0}},
        PickCase{"FifteenOverBothCards",
                 range(1, 7),
                 range(8, 15),
                 2,
                 false,
                 8,
                 {Kind::LimitReached, 0}},
        PickCase{"LockedEmptyBoard", {}, {}, 1, true, 7, {Kind::Ignored, 0}},
        PickCase{"LockedFreshNumber", {3}, {4}, 2, true, 7, {Kind::Ignored, 0}},
        PickCase{"LockedPickedNumber", {3}, {4}, 2, true, 3, {Kind::Ignored, 0}},
        PickCase{"LockedWithFifteen", Fifteen, {}, 1, true, 1, {Kind::Ignored, 0}},
        PickCase{"Zero", {}, {}, 1, false, 0, {Kind::Ignored, 0}},
        PickCase{"EightyOne", {3}, {}, 1, false, 81, {Kind::Ignored, 0}},
        PickCase{"Negative", {3}, {4}, 2, false, -1, {Kind::Ignored, 0}},
        PickCase{"IntMin", {}, {}, 1, false, INT_MIN, {Kind::Ignored, 0}},
        PickCase{"IntMax", {}, {}, 1, false, INT_MAX, {Kind::Ignored, 0}},
        PickCase{"OutOfRangeWithFifteen", Fifteen, {}, 1, false, 81, {Kind::Ignored, 0}}),
    [](const testing::TestParamInfo<PickCase>& info) { return info.param.name; });

TEST(GameStateTest, FifteenOnGame1ThenGame2CanBeChosenButTakesNothing)
{
    CheckedGame game;
    game.pickAll(1, Fifteen);
    EXPECT_TRUE(game.state().canSelectGame2());
    EXPECT_TRUE(game.selectGame(2));
    EXPECT_EQ(game.state().activeGame(), 2);
    // 16 and 80 are fresh while 1 and 15 are already picked; all four get the same answer because
    // the limit is checked before duplicates.
    for (const int n : {16, 80, 1, 15})
        EXPECT_EQ(game.pickNumber(n), (PickOutcome{Kind::LimitReached, 0})) << n;
    EXPECT_EQ(game.state().card(2).count, 0);
}

// The limit of 15 counts both cards together and Game 2 needs at least one pick on Game 1, which
// leaves 15 - 1 = 14. The card of Game 3 then holds all 15.
TEST(GameStateTest, Game2HoldsAtMostFourteen)
{
    CheckedGame game;
    game.pickAll(1, {80});
    game.pickAll(2, range(1, 14));
    EXPECT_EQ(game.pickNumber(15), (PickOutcome{Kind::LimitReached, 0}));
    EXPECT_EQ(game.state().card(2).count, 14);
    EXPECT_EQ(game.state().card(3).count, 15);
}

TEST(GameStateTest, Game3KeepsTheOrderOfAcceptanceAcrossSwitches)
{
    CheckedGame game;
    game.pickAll(1, {5, 9});
    game.pickAll(2, {40});
    game.pickAll(1, {12});
    game.pickAll(2, {1, 2});
    game.pickAll(1, {77});
    EXPECT_EQ(game.state().card(1), (Card{{5, 9, 12, 77}, 4}));
    EXPECT_EQ(game.state().card(2), (Card{{40, 1, 2}, 3}));
    // Neither sorted nor one card after the other: 40 stands between 9 and 12 because it was
    // accepted between them. The count is 4 + 3 = 7.
    EXPECT_EQ(game.state().card(3), (Card{{5, 9, 40, 12, 1, 2, 77}, 7}));
}

// The option decides whether Game 3 is in play, not whether its card is filled.
TEST(GameStateTest, Game3IsFilledWithPlayGame3Off)
{
    CheckedGame game;
    game.setPlayGame3(false);
    game.pickAll(1, {5, 9});
    game.pickAll(2, {40});
    EXPECT_EQ(game.state().card(3), (Card{{5, 9, 40}, 3}));
}

struct SelectCase {
    std::string name;
    std::vector<int> game1;
    // Selected before the attempt and must itself succeed, so a case starting from 2 needs a pick
    // in game1.
    int from;
    int select;
    bool accepted;
    // After a refusal this equals from: a refused selection leaves the active game alone.
    int activeAfter;
};
void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectGameTest : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectGameTest, AcceptsOrRefuses)
{
    const SelectCase& c = GetParam();
    CheckedGame game;
    game.pickAll(1, c.game1);
    ASSERT_TRUE(game.selectGame(c.from));
    EXPECT_EQ(game.selectGame(c.select), c.accepted);
    EXPECT_EQ(game.state().activeGame(), c.activeAfter);
}

// A single pick on Game 1 opens Game 2, and selecting the game that is already active counts as
// accepted. Game 3 is refused because its card fills from the picks of the other two.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectGameTest,
    testing::Values(SelectCase{"Game2WithEmptyGame1IsRefused", {}, 1, 2, false, 1},
                    SelectCase{"Game1WhenAlreadyActive", {}, 1, 1, true, 1},
                    SelectCase{"Game2AfterAGame1Pick", {8}, 1, 2, true, 2},
                    SelectCase{"Game2WhenAlreadyActive", {8}, 2, 2, true, 2},
                    SelectCase{"BackToGame1", {8}, 2, 1, true, 1},
                    SelectCase{"GameZeroIsRefused", {8}, 2, 0, false, 2},
                    SelectCase{"Game3IsRefused", {8}, 2, 3, false, 2},
                    SelectCase{"NegativeIsRefused", {8}, 1, -1, false, 1},
                    SelectCase{"IntMaxIsRefused", {8}, 2, INT_MAX, false, 2}),
    [](const testing::TestParamInfo<SelectCase>& info) { return info.param.name; });

// The two conditions pull in opposite directions: Game 2 needs a pick on Game 1, while the Game 3
// option can change only before the first pick. A locked board forbids both.
TEST(GameStateTest, WindowConditionsFollowThePicksAndTheLock)
{
    CheckedGame game;
    EXPECT_FALSE(game.state().canSelectGame2());
    EXPECT_TRUE(game.state().canChangePlayGame3());
    game.pickAll(1, {20});
    EXPECT_TRUE(game.state().canSelectGame2());
    EXPECT_FALSE(game.state().canChangePlayGame3());
    game.lockBoard();
    EXPECT_FALSE(game.state().canSelectGame2());
    EXPECT_FALSE(game.state().canChangePlayGame3());
    // New Game removes the picks and the lock together, so the option opens again but Game 2 stays
    // closed.
    game.newGame();
    EXPECT_FALSE(game.state().canSelectGame2());
    EXPECT_TRUE(game.state().canChangePlayGame3());
}

TEST(GameStateTest, NewGameAfterADrawKeepsStakeAndOptionsAndFreesEveryNumber)
{
    CheckedGame game;
    // Set before the first pick, after which the option can no longer be changed. This and the
    // delay and sound below differ from their defaults, so a New Game that restored defaults would
    // fail.
    game.setPlayGame3(false);
    game.pickAll(1, {1, 2, 3});
    game.pickAll(2, {70, 71});
    game.setRevealDelayMs(37);
    game.setSoundOn(false);
    game.lockBoard();
    game.chargeDraw(7);
    const DrawDeck::Drawn drawn{1,  70, 4,  5,  6,  7,  8,  9,  10, 11,
                                12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    game.settleDraw(drawn, 7);
    // Games 1 and 2 are in play at bet 7, so 14 was charged. The draw hits only 1 and 70; one hit
    // of three and one hit of two pay nothing. The stake is 986, which cannot be mistaken for a
    // fresh 1000.
    const std::int32_t stake = game.state().stake();

    game.newGame();

    const GameState& state = game.state();
    EXPECT_EQ(state.stake(), stake);
    EXPECT_EQ(state.revealDelayMs(), 37);
    EXPECT_FALSE(state.soundOn());
    EXPECT_FALSE(state.playGame3());
    EXPECT_FALSE(state.boardLocked());
    EXPECT_EQ(state.activeGame(), 1);
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(state.card(g), Card{}) << "Game " << g;
    for (int n = 1; n <= 80; ++n) {
        // Each number is tried on its own copy. Picking all of them on one state would reach the
        // limit after 15.
        GameState copy = state;
        EXPECT_EQ(copy.pickNumber(n), (PickOutcome{Kind::Added, 1})) << n;
    }
    EXPECT_FALSE(game.selectGame(2));
}

// Reset touches the stake alone: a state that was charged and then reset equals one that was
// never charged.
struct ResetCase {
    std::string name;
    // A bet, not an amount. All three games are in play, so it is charged three times: 1000 gives
    // 1000 - 3000 = -2000, and -50 gives 1150.
    int charge;
    bool locked;
};
void PrintTo(const ResetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResetStakeTest : public testing::TestWithParam<ResetCase> {};

TEST_P(ResetStakeTest, SetsTheStakeTo1000AndNothingElse)
{
    const ResetCase& c = GetParam();
    CheckedGame charged, untouched;
    // Both games get identical steps, so the charge and the reset are the only differences between
    // them.
    for (CheckedGame* game : {&charged, &untouched}) {
        game->pickAll(1, {10, 20});
        game->pickAll(2, {30});
        if (c.locked)
            game->lockBoard();
    }
    charged.chargeDraw(c.charge);
    // If the stake were still 1000, the reset would have nothing to change and the test would
    // prove nothing.
    ASSERT_NE(charged.state().stake(), 1000);

    charged.resetStake();

    EXPECT_EQ(charged.state().stake(), 1000);
    EXPECT_EQ(charged.state(), untouched.state());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResetStakeTest,
    testing::Values(ResetCase{"BelowZero", 1000, false}, ResetCase{"BelowZeroLocked", 1000, true},
                    ResetCase{"AboveStart", -50, true}, ResetCase{"AtTheLowerBound", INT_MAX, true},
                    ResetCase{"AtTheUpperBound", INT_MIN, false}),
    [](const testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

TEST(GameStateTest, ResetWithNoPicksGivesTheStartingState)
{
    CheckedGame game;
    game.pickAll(1, {4});
    game.chargeDraw(2000);
    // Reset leaves the picks in place, so New Game has to clear them before the state can equal a
    // new one. No option was changed, because New Game would keep it.
    game.newGame();
    game.resetStake();
    EXPECT_EQ(game.state(), GameState{});
}

}  // namespace
}  // namespace zelvora
