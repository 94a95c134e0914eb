// SPDX-License-Identifier: MIT
#include "game/game_state.h"

#include <limits>

#include "game/pay_table.h"

namespace zelvora {

namespace {

// Applies the rules of picking, charging and paying to three cards: the first two take the
// player's picks, and the third collects the picks of both. A pick goes to the active game's card
// and to the third in one step, so the third card's count doubles as the running total that the
// limit tests. A draw leaves the cards alone: chargeDraw takes the bet once per game in play, and
// settleDraw later adds the wins to the same stake.
const Card emptyCard{};

void append(Card& card, int number)
{
    // Callers have checked the running total, so the card has room.
    card.numbers[static_cast<std::size_t>(card.count)] = number;
    ++card.count;
}

// Callers compute in 64 bits and clamp here, so a stake at the 32-bit maximum stays there instead
// of wrapping negative.
std::int32_t saturate(std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : (value > high ? high : value));
}

}  // namespace

PickOutcome GameState::pickNumber(int number)
{
    if (number < 1 || number > BoardNumbers)
        return {PickOutcome::Kind::Ignored, 0};
    if (boardLocked_)
        return {PickOutcome::Kind::Ignored, 0};
    // 9 numbers in Game 1 and 6 in Game 2 fill the third card. This comes before the duplicate
    // test, so with 15 held even a repeated number reports LimitReached.
    if (cards_[2].count >= MaxPicks)
        return {PickOutcome::Kind::LimitReached, 0};
    auto& flag = picked_[static_cast<std::size_t>(number - 1)];
    if (flag)
        return {PickOutcome::Kind::AlreadySelected, 0};
    const int game = activeGame_;
    append(cards_[static_cast<std::size_t>(game - 1)], number);
    append(cards_[2], number);
    flag = true;
    return {PickOutcome::Kind::Added, game};
}

bool GameState::selectGame(int game)
{
    if (game == 1) {
        activeGame_ = 1;
        return true;
    }
    if (game == 2 && cards_[0].count >= 1) {
        activeGame_ = 2;
        return true;
    }
    return false;
}

void GameState::newGame()
{
    // The stake, the reveal delay and the Game 3 and sound options carry over into the new game.
    cards_ = {};
    picked_ = {};
    activeGame_ = 1;
    boardLocked_ = false;
}

void GameState::resetStake()
{
    stake_ = StartingStake;
}

const Card& GameState::card(int game) const
{
    if (game < 1 || game > GameCount)
        return emptyCard;
    return cards_[static_cast<std::size_t>(game - 1)];
}

bool GameState::isPicked(int number) const
{
    return number >= 1 && number <= BoardNumbers && picked_[static_cast<std::size_t>(number - 1)];
}

bool GameState::gameInPlay(int game) const
{
    switch (game) {
    case 1: return cards_[0].count >= 1;
    case 2: return cards_[1].count >= 1;
    case 3: return cards_[1].count >= 1 && playGame3_;
    default: return false;
    }
}

void GameState::chargeDraw(int bet)
{
    // The stake may go below zero; only the 32-bit bounds stop it.
    for (int game = 1; game <= GameCount; ++game)
        if (gameInPlay(game))
            stake_ = saturate(std::int64_t{stake_} - bet);
}

DrawResult GameState::settleDraw(const DrawDeck::Drawn& drawn, int bet)
{
    DrawResult result;
    result.drawn = drawn;
    // Mark the drawn numbers once, then count each card's marked slots: 45 lookups instead of
    // 900 compares. An empty slot holds 0, which is never marked.
    std::array<bool, BoardNumbers + 1> isDrawn{};
    for (const int number : drawn)
        if (number >= 1 && number <= BoardNumbers)
            isDrawn[static_cast<std::size_t>(number)] = true;
    for (std::size_t g = 0; g < cards_.size(); ++g)
        for (const int slot : cards_[g].numbers)
            result.hits[g] += isDrawn[static_cast<std::size_t>(slot)];
    std::int64_t total = 0;
    for (int game = 1; game <= GameCount; ++game) {
        const auto g = static_cast<std::size_t>(game - 1);
        result.picks[g] = cards_[g].count;
        // Picks and hits are reported even for a game not in play; its win stays 0, matching
        // chargeDraw, which took no bet for it.
        if (gameInPlay(game)) {
            result.win[g] = saturate(std::int64_t{bet}
                                     * PayTable::payMultiple(result.picks[g], result.hits[g]));
        }
        total += result.win[g];
    }
    result.totalWin = saturate(total);
    stake_ = saturate(std::int64_t{stake_} + result.totalWin);
    return result;
}

}  // namespace zelvora
