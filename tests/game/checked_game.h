// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/pay_table.h"

namespace zelvora {

// Readable failure messages for the rules' value types.
void PrintTo(const PickOutcome& outcome, std::ostream* os);
void PrintTo(const Card& card, std::ostream* os);

}  // namespace zelvora

namespace zelvora::test {

// One accepted pick: the number and the game (1 or 2) whose card took it.
struct AcceptedPick {
    int number = 0;
    int game = 0;
};

// All six invariants of a GameState that hold at any moment, given every pick accepted since the
// last newGame in the order of acceptance:
//  1. Game 3's count is the sum of Game 1's and Game 2's, at most 15;
//  2. Games 1 and 2 hold distinct numbers and exactly those are flagged as picked;
//  3. Game 3 holds the picks of both, each once, in the order they were accepted;
//  4. Game 2 holds a number only if Game 1 does;
//  6. Game 3 is filled whatever playGame3 says (the history does not depend on the option).
// Invariant 5 (a locked board changes only through newGame) needs the state before an
// operation too: see CheckedGame.
testing::AssertionResult invariantsHold(const GameState& state,
                                        const std::vector<AcceptedPick>& accepted);

// A GameState driven only through its operations. After each one it checks every invariant,
// that a locked board kept its cards unless newGame ran, and that a refusal changed nothing.
class CheckedGame {
public:
    CheckedGame() = default;

    PickOutcome pickNumber(int number);
    bool selectGame(int game);
    void newGame();
    void resetStake();
    void lockBoard();
    // The option fields that the window writes directly.
    void setPlayGame3(bool on);
    void setRevealDelayMs(std::int32_t ms);
    void setSoundOn(bool on);
    void chargeDraw(int bet);
    DrawResult settleDraw(const DrawDeck::Drawn& drawn, int bet);

    // Picks each number on the given game's card, expecting every one to be accepted.
    void pickAll(int game, const std::vector<int>& numbers);

    const GameState& state() const { return state_; }
    const std::vector<AcceptedPick>& accepted() const { return accepted_; }

private:
    void check(std::string_view operation, const GameState& before, bool isNewGame);

    GameState state_;
    std::vector<AcceptedPick> accepted_;
};

}  // namespace zelvora::test
