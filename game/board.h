// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace zelvora {

// The board's facts, shared by the rules, the window and the pay schedule.
constexpr int BoardNumbers = 80;
// The most numbers Game 1 and Game 2 may hold together; also every card's capacity.
constexpr int MaxPicks = 15;
// The numbers a draw reveals.
constexpr int DrawCount = 20;
// Every seed a draw can have: the milliseconds of a day (see clockSeed).
constexpr std::uint32_t ClockSeeds = 86'400'000;

// The board shows its numbers in rows of ten, 1 to 10 in the first, in two blocks of four
// rows with the board's caption in the band between them.
constexpr int BoardRowLength = 10;
constexpr int BoardRows = BoardNumbers / BoardRowLength;
constexpr int UpperBlockRows = 4;

struct BoardPlace {
    int row = 0;  // from 0, top to bottom
    int column = 0;  // from 0, left to right
    bool lowerBlock = false;  // below the caption's band
};

// Where a number 1..80 stands on the board.
constexpr BoardPlace boardPlace(int number)
{
    const int row = (number - 1) / BoardRowLength;
    return {row, (number - 1) % BoardRowLength, row >= UpperBlockRows};
}

// One value per board number, indexed by the number itself; slot 0 is unused.
template<class T>
using PerNumber = std::array<T, BoardNumbers + 1>;

}  // namespace zelvora
