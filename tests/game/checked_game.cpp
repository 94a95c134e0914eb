// SPDX-License-Identifier: MIT
#include "checked_game.h"

#include <string>

namespace zelvora {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PickOutcome and not move to the test namespace.
void PrintTo(const PickOutcome& outcome, std::ostream* os)
{
    switch (outcome.kind) {
    case PickOutcome::Kind::Ignored: *os << "Ignored"; break;
    case PickOutcome::Kind::LimitReached: *os << "LimitReached"; break;
    case PickOutcome::Kind::AlreadySelected: *os << "AlreadySelected"; break;
    case PickOutcome::Kind::Added: *os << "Added"; break;
    }
    // Game 0 stands for no game, so a refusal prints as "Ignored" alone and an accepted pick as
    // "Added to Game 2".
    if (outcome.game != 0)
        *os << " to Game " << outcome.game;
}

void PrintTo(const Card& card, std::ostream* os)
{
    *os << card.count << " {";
    // All slots are printed, not just the first count of them, so that a number left behind past
    // the count shows up in the failure message.
    for (int k = 1; k <= MaxPicks; ++k)
        *os << (k > 1 ? " " : "") << card.slot(k);
    *os << "}";
}

}  // namespace zelvora

namespace zelvora::test {

namespace {

// Slots run from 1. With count 2, the slots 5 9 0 0 and so on pass, while 5 0 9 fails at slot 2,
// because a used slot must hold a board number and an unused one 0.
testing::AssertionResult cardIsWellFormed(const Card& card, int game)
{
    if (card.count < 0 || card.count > MaxPicks)
        return testing::AssertionFailure()
            << "Game " << game << " count " << card.count << " outside 0..15";
    for (int k = 1; k <= MaxPicks; ++k) {
        const int n = card.slot(k);
        if (k <= card.count && (n < 1 || n > BoardNumbers))
            return testing::AssertionFailure()
                << "Game " << game << " slot " << k << " holds " << n;
        if (k > card.count && n != 0)
            return testing::AssertionFailure() << "Game " << game << " slot " << k << " past count "
                                               << card.count << " holds " << n;
    }
    return testing::AssertionSuccess();
}

// The second bound keeps the loop inside the card's slots even if the count is too large.
std::vector<int> numbersOf(const Card& card)
{
    std::vector<int> out;
    for (int k = 1; k <= card.count && k <= MaxPicks; ++k)
        out.push_back(card.slot(k));
    return out;
}

std::string listText(const std::vector<int>& numbers)
{
    std::string text = "{";
    for (const int n : numbers)
        text += (text.size() > 1 ? " " : "") + std::to_string(n);
    return text + "}";
}

// Only the cards and the picked flags are compared, so a locked board may still see its stake,
// options or other fields change.
bool samePicks(const GameState& a, const GameState& b)
{
    for (int g = 1; g <= GameCount; ++g)
        if (!(a.card(g) == b.card(g)))
            return false;
    for (int n = 1; n <= BoardNumbers; ++n)
        if (a.isPicked(n) != b.isPicked(n))
            return false;
    return true;
}

}  // namespace

// The checks stop at the first failure, and their order matters: the later ones rely on what the
// earlier ones have established.
testing::AssertionResult invariantsHold(const GameState& state,
                                        const std::vector<AcceptedPick>& accepted)
{
    // This has to come first, because the numbers on the cards are used as array indexes below and
    // must lie within 1 to BoardNumbers.
    for (int g = 1; g <= GameCount; ++g)
        if (auto ok = cardIsWellFormed(state.card(g), g); !ok)
            return ok;

    const Card& one = state.card(1);
    const Card& two = state.card(2);
    const Card& all = state.card(3);
    if (all.count != one.count + two.count || all.count > MaxPicks)
        return testing::AssertionFailure()
            << "invariant 1: Game 3 count " << all.count << " with Game 1 " << one.count
            << " and Game 2 " << two.count;

    // Indexed by the board number itself, so element 0 stays unused.
    std::array<int, BoardNumbers + 1> onCards{};
    for (const int n : numbersOf(one))
        ++onCards[static_cast<std::size_t>(n)];
    for (const int n : numbersOf(two))
        ++onCards[static_cast<std::size_t>(n)];
    for (int n = 1; n <= BoardNumbers; ++n) {
        const int times = onCards[static_cast<std::size_t>(n)];
        // A tally of 2 also arises when one card holds the same number twice. After this test the
        // tally is 0 or 1, which the picked flag must match exactly.
        if (times > 1)
            return testing::AssertionFailure() << "invariant 2: " << n << " is on both cards";
        if (state.isPicked(n) != (times == 1))
            return testing::AssertionFailure()
                << "invariant 2: picked flag of " << n << " is " << state.isPicked(n)
                << " but it is on " << times << " cards";
    }

    // The history is replayed into the three lists the cards should hold. Accepting 7 for Game 1,
    // 3 for Game 2 and 9 for Game 1 gives {7 9}, {3} and, for Game 3, {7 3 9}.
    std::vector<int> inOrder, game1, game2;
    for (const AcceptedPick& p : accepted) {
        inOrder.push_back(p.number);
        (p.game == 1 ? game1 : game2).push_back(p.number);
    }
    if (numbersOf(one) != game1 || numbersOf(two) != game2)
        return testing::AssertionFailure()
            << "cards hold Game 1 " << listText(numbersOf(one)) << ", Game 2 "
            << listText(numbersOf(two)) << "; accepted were Game 1 " << listText(game1)
            << ", Game 2 " << listText(game2);
    // The comparison is the same whether playGame3 is on or off; the option appears only in the
    // message.
    if (numbersOf(all) != inOrder)
        return testing::AssertionFailure()
            << "invariants 3 and 6: Game 3 holds " << listText(numbersOf(all))
            << ", accepted in order " << listText(inOrder) << " (playGame3 " << state.playGame3()
            << ")";

    if (two.count > 0 && one.count == 0)
        return testing::AssertionFailure()
            << "invariant 4: Game 2 holds numbers while Game 1 is empty";
    if (state.activeGame() != 1 && state.activeGame() != 2)
        return testing::AssertionFailure() << "active game " << state.activeGame();
    return testing::AssertionSuccess();
}

// Every operation ends here, with a copy of the state taken before it ran. The lock is read from
// that copy, so the call that locks an open board is not itself held to invariant 5. Failures are
// recorded without stopping the test.
void CheckedGame::check(std::string_view operation, const GameState& before, bool isNewGame)
{
    EXPECT_TRUE(invariantsHold(state_, accepted_)) << "after " << operation;
    if (before.boardLocked() && !isNewGame) {
        EXPECT_TRUE(samePicks(before, state_))
            << "invariant 5: " << operation << " changed a locked board";
    }
}

PickOutcome CheckedGame::pickNumber(int number)
{
    const GameState before = state_;
    const PickOutcome outcome = state_.pickNumber(number);
    if (outcome.kind == PickOutcome::Kind::Added) {
        // The active game is read from the copy, so the pick is judged by the game that was active
        // when it was made.
        EXPECT_EQ(outcome.game, before.activeGame())
            << "pick " << number << " went to the inactive game";
        // The pick must be recorded before check runs, since check compares the cards with this
        // history.
        accepted_.push_back({number, outcome.game});
    } else {
        EXPECT_EQ(outcome.game, 0) << "a refused pick names a game";
        // The whole state is compared here, not just the cards as for a locked board.
        EXPECT_EQ(state_, before) << "refused pick " << number << " changed the state";
    }
    check("pickNumber(" + std::to_string(number) + ")", before, false);
    return outcome;
}

bool CheckedGame::selectGame(int game)
{
    const GameState before = state_;
    const bool accepted = state_.selectGame(game);
    if (!accepted)
        EXPECT_EQ(state_, before) << "refused selectGame(" << game << ") changed the state";
    check("selectGame(" + std::to_string(game) + ")", before, false);
    return accepted;
}

void CheckedGame::newGame()
{
    const GameState before = state_;
    state_.newGame();
    // The history is emptied before check, which then requires all three cards to be empty and no
    // number to be flagged.
    accepted_.clear();
    check("newGame", before, true);
}

// Like the operations below it up to settleDraw, this leaves accepted_ alone, so check fails if
// the call adds, drops or reorders a pick.
void CheckedGame::resetStake()
{
    const GameState before = state_;
    state_.resetStake();
    check("resetStake", before, false);
}

void CheckedGame::lockBoard()
{
    const GameState before = state_;
    state_.lockBoard();
    check("lockBoard", before, false);
}

void CheckedGame::setPlayGame3(bool on)
{
    const GameState before = state_;
    state_.setPlayGame3(on);
    check("setPlayGame3", before, false);
}

void CheckedGame::setRevealDelayMs(std::int32_t ms)
{
    const GameState before = state_;
    state_.setRevealDelayMs(ms);
    check("setRevealDelayMs", before, false);
}

void CheckedGame::setSoundOn(bool on)
{
    const GameState before = state_;
    state_.setSoundOn(on);
    check("setSoundOn", before, false);
}

void CheckedGame::chargeDraw(int bet)
{
    const GameState before = state_;
    state_.chargeDraw(bet);
    check("chargeDraw(" + std::to_string(bet) + ")", before, false);
}

// The result is handed back unjudged; only the state is checked, so the caller has to verify the
// winnings.
DrawResult CheckedGame::settleDraw(const DrawDeck::Drawn& drawn, int bet)
{
    const GameState before = state_;
    const DrawResult result = state_.settleDraw(drawn, bet);
    check("settleDraw", before, false);
    return result;
}

// An empty list does nothing at all, leaving the active game as it was. A number refused on the
// way, such as a duplicate, is reported and the remaining ones are still tried.
void CheckedGame::pickAll(int game, const std::vector<int>& numbers)
{
    if (!numbers.empty())
        EXPECT_TRUE(selectGame(game)) << "selecting Game " << game;
    for (const int n : numbers)
        EXPECT_EQ(pickNumber(n), (PickOutcome{PickOutcome::Kind::Added, game})) << "picking " << n;
}

}  // namespace zelvora::test
