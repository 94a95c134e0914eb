// SPDX-License-Identifier: MIT
#include "game/draw_deck.h"

#include <utility>

namespace zelvora {

namespace {

// PCG32's default stream selector; any odd increment would do, but it must never change.
constexpr std::uint64_t StreamIncrement = (0xda3e39cb94b95bdbULL << 1u) | 1u;
constexpr std::uint64_t Multiplier = 6364136223846793005ULL;
constexpr std::int64_t MsPerDay = ClockSeeds;

}  // namespace

void RandomSource::reseed(std::uint32_t seed)
{
    state_ = 0;
    next32();
    state_ += seed;
    next32();
}

std::uint32_t RandomSource::next32()
{
    const std::uint64_t old = state_;
    state_ = old * Multiplier + StreamIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int RandomSource::nextBelow(int n)
{
    if (n < 1)
        return 0;
    // Lemire's multiply-and-reject: unbiased without a division on the common path.
    const auto range = static_cast<std::uint32_t>(n);
    std::uint64_t product = std::uint64_t{next32()} * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = std::uint64_t{next32()} * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(product >> 32u);
}

DrawDeck::DrawDeck() : DrawDeck(std::make_unique<RandomSource>()) {}

DrawDeck::DrawDeck(std::unique_ptr<RandomSource> source) : source_(std::move(source))
{
    if (!source_)
        source_ = std::make_unique<RandomSource>();
    for (int k = 1; k <= Size; ++k)
        positions_[static_cast<std::size_t>(k - 1)] = k;
}

void DrawDeck::shuffle(std::uint32_t seed)
{
    for (int k = 1; k <= Size; ++k)
        positions_[static_cast<std::size_t>(k - 1)] = k;
    RandomSource& source = *source_;
    source.reseed(seed);
    for (int i = 1; i <= Size; ++i) {
        // A substituted source may misbehave; keep the exchange inside the deck, and clamp before
        // adding 1 so that even INT_MAX cannot overflow.
        const int drawn = source.nextBelow(Size - 1);
        const int j = drawn < 0 ? 1 : (drawn >= Size - 1 ? Size - 1 : drawn + 1);
        std::swap(positions_[static_cast<std::size_t>(i - 1)],
                  positions_[static_cast<std::size_t>(j - 1)]);
    }
}

DrawDeck::Drawn DrawDeck::drawnNumbers() const
{
    Drawn drawn{};
    for (int k = 0; k < DrawCount; ++k)
        drawn[static_cast<std::size_t>(k)] = positions_[static_cast<std::size_t>(k)];
    return drawn;
}

int DrawDeck::numberAt(int position) const
{
    if (position < 1 || position > Size)
        return 0;
    return positions_[static_cast<std::size_t>(position - 1)];
}

std::uint32_t clockSeedAt(std::chrono::system_clock::time_point moment)
{
    // The system clock counts UTC without leap seconds, so the time of day is the remainder
    // of a whole-day division; floor it so moments before 1970 also land in 0..86,399,999.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    std::int64_t ofDay = ms % MsPerDay;
    if (ofDay < 0)
        ofDay += MsPerDay;
    return static_cast<std::uint32_t>(ofDay);
}

std::uint32_t clockSeed()
{
    return clockSeedAt(std::chrono::system_clock::now());
}

}  // namespace zelvora
