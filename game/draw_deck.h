// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "game/board.h"

namespace zelvora {

// A seedable PCG32 generator (XSH-RR, 64-bit state), written out so the same seed gives the same
// draw with every compiler and standard library. Virtual so tests can substitute fixed sequences.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Restarts the generator: the seed alone determines everything that follows.
    virtual void reseed(std::uint32_t seed);
    // Uniform in 0..n-1 (Lemire's unbiased method); 0 when n < 1.
    virtual int nextBelow(int n);

protected:
    std::uint32_t next32();

private:
    std::uint64_t state_ = 0;
};

// The numbers 1..80 at positions 1..80, arranged for one draw by shuffle.
class DrawDeck {
public:
    static constexpr int Size = BoardNumbers;
    using Drawn = std::array<int, DrawCount>;

    DrawDeck();
    explicit DrawDeck(std::unique_ptr<RandomSource> source);

    // Fill, reseed once, then 80 exchanges of position i with a partner drawn from 1..79.
    void shuffle(std::uint32_t seed);
    // Positions 1..20 in reveal order.
    Drawn drawnNumbers() const;
    // The number at position 1..80; 0 for any other position.
    int numberAt(int position) const;

private:
    std::unique_ptr<RandomSource> source_;
    std::array<int, Size> positions_{};
};

// Milliseconds since midnight UTC of the given moment: 0..86,399,999. Local time plays no part.
std::uint32_t clockSeedAt(std::chrono::system_clock::time_point moment);
// The seed of a draw: clockSeedAt(now).
std::uint32_t clockSeed();

}  // namespace zelvora
