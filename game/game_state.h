// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"
#include "game/draw_deck.h"

namespace zelvora {

struct DrawResult;

constexpr int StartingStake = 1000;
constexpr int DefaultRevealDelayMs = 400;
constexpr int GameCount = 3;

// One game's card: slots 1..count hold board numbers in pick order, the rest hold 0.
struct Card {
    std::array<int, MaxPicks> numbers{};
    int count = 0;

    // Slot k counted from 1; 0 for an empty or out-of-range slot.
    int slot(int k) const
    {
        return k >= 1 && k <= MaxPicks ? numbers[static_cast<std::size_t>(k - 1)] : 0;
    }
    bool operator==(const Card&) const = default;
};

struct PickOutcome {
    enum class Kind { Ignored, LimitReached, AlreadySelected, Added };
    Kind kind = Kind::Ignored;
    int game = 0;  // 1 or 2 with Added, else 0

    bool operator==(const PickOutcome&) const = default;
};

// The whole state of one game while the window is open. A copyable value with no knowledge of
// any window: operations return outcomes and the caller decides what to show.
class GameState {
public:
    GameState() = default;

    // Picking and the commands outside a draw.
    PickOutcome pickNumber(int number);
    bool selectGame(int game);
    void newGame();
    void resetStake();

    // A draw, in this order: chargeDraw, shuffle and reveal, settleDraw.
    bool gameInPlay(int game) const;
    void chargeDraw(int bet);
    DrawResult settleDraw(const DrawDeck::Drawn& drawn, int bet);

    // Game 1, 2 or 3; an empty card for any other value.
    const Card& card(int game) const;
    bool isPicked(int number) const;
    int activeGame() const { return activeGame_; }
    std::int32_t stake() const { return stake_; }
    bool boardLocked() const { return boardLocked_; }

    // Game 2 can be chosen while Game 1 holds a number and the board is open.
    bool canSelectGame2() const { return cards_[0].count >= 1 && !boardLocked_; }
    // The Play Game 3 option is free only while nothing is picked.
    bool canChangePlayGame3() const { return cards_[2].count == 0; }

    // Written by the window directly.
    void lockBoard() { boardLocked_ = true; }
    std::int32_t revealDelayMs() const { return revealDelayMs_; }
    void setRevealDelayMs(std::int32_t ms) { revealDelayMs_ = ms; }
    bool playGame3() const { return playGame3_; }
    void setPlayGame3(bool on) { playGame3_ = on; }
    bool soundOn() const { return soundOn_; }
    void setSoundOn(bool on) { soundOn_ = on; }

    bool operator==(const GameState&) const = default;

private:
    std::array<Card, GameCount> cards_{};
    std::array<bool, BoardNumbers> picked_{};
    int activeGame_ = 1;
    std::int32_t stake_ = StartingStake;
    std::int32_t revealDelayMs_ = DefaultRevealDelayMs;
    bool boardLocked_ = false;
    bool playGame3_ = true;
    bool soundOn_ = true;
};

}  // namespace zelvora
