// SPDX-License-Identifier: MIT
#include "game/game_state.h"

namespace zelvora {

namespace {

const Card emptyCard{};

void append(Card& card, int number)
{
    // Callers have checked the running total, so the card has room.
    card.numbers[static_cast<std::size_t>(card.count)] = number;
    ++card.count;
}

}  // namespace

PickOutcome GameState::pickNumber(int number)
{
    if (number < 1 || number > BoardNumbers) {
        return {PickOutcome::Kind::Ignored, 0};
    }
    if (boardLocked_) {
        return {PickOutcome::Kind::Ignored, 0};
    }
    if (cards_[2].count >= MaxPicks) {
        return {PickOutcome::Kind::LimitReached, 0};
    }
    auto& flag = picked_[static_cast<std::size_t>(number - 1)];
    if (flag) {
        return {PickOutcome::Kind::AlreadySelected, 0};
    }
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
    if (game < 1 || game > GameCount) {
        return emptyCard;
    }
    return cards_[static_cast<std::size_t>(game - 1)];
}

bool GameState::isPicked(int number) const
{
    return number >= 1 && number <= BoardNumbers && picked_[static_cast<std::size_t>(number - 1)];
}

}  // namespace zelvora
