// SPDX-License-Identifier: MIT
// The generator behind every draw: a fixed PCG32 stream, so a draw depends on its seed alone and
// comes out alike with every compiler, and an unbiased bounded draw.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "game/draw_deck.h"

namespace zelvora {
namespace {

// Reaches the raw 32-bit outputs.
class RawSource : public RandomSource {
public:
    using RandomSource::next32;
};

// Reference outputs of PCG32 (XSH-RR, 64-bit state, pcg32_srandom(seed, 0xda3e39cb94b95bdb)),
// computed by an independent implementation that reproduces the published demo vector.
// Any change of generator, stream or seeding shows up here.
struct StreamCase {
    std::uint32_t seed;
    std::array<std::uint32_t, 4> raw;
};

TEST(RandomSourceTest, RawStreamIsPcg32)
{
    const StreamCase cases[] = {
        {0u, {0x0a65ce7du, 0x97a1773eu, 0xc03f123au, 0xf1654d25u}},
        {49'530'250u, {0x733c1c2du, 0x2d0a0c08u, 0xe61b5962u, 0x2c2685b0u}},
        {86'399'999u, {0x363412c3u, 0x7a9470bdu, 0xba850a46u, 0x3bfff4c5u}},
        {0xffffffffu, {0x3687940cu, 0x7ae8b5b4u, 0x9246b425u, 0xc63a5175u}},
    };
    RawSource source;
    for (const StreamCase& c : cases) {
        source.reseed(c.seed);
        for (std::size_t k = 0; k < c.raw.size(); ++k)
            EXPECT_EQ(source.next32(), c.raw[k]) << "seed " << c.seed << " output " << k;
    }
}

TEST(RandomSourceTest, BoundedDrawsMatchTheReference)
{
    struct Case {
        std::uint32_t seed;
        int n;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0u, 79, {3, 46, 59, 74, 41, 27, 73, 77}},
        {49'530'250u, 79, {35, 13, 71, 13, 47, 51, 7, 42}},
        // A range just under 2^31 rejects a quarter of its raw outputs: this walks the
        // rejection path several times.
        {7u,
         1'610'612'736,
         {1326239097, 433082808, 541140038, 691698885, 965705254, 1522859106, 1595215644,
          903522726}},
        {7u, INT_MAX, {1768318795, 577443744, 1451378051, 721520050}},
    };
    RandomSource source;
    for (const Case& c : cases) {
        source.reseed(c.seed);
        std::vector<int> got;
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            got.push_back(source.nextBelow(c.n));
        EXPECT_EQ(got, c.expected) << "seed " << c.seed << ", n " << c.n;
    }
}

TEST(RandomSourceTest, ReseedAloneDeterminesTheSequence)
{
    RandomSource a, b;
    a.reseed(12345);
    std::vector<int> first;
    for (int k = 0; k < 200; ++k)
        first.push_back(a.nextBelow(79));

    // Whatever b did before, the same seed restarts the same sequence.
    b.reseed(999);
    for (int k = 0; k < 37; ++k)
        b.nextBelow(1000);
    for (int round = 0; round < 2; ++round) {
        b.reseed(12345);
        std::vector<int> again;
        for (int k = 0; k < 200; ++k)
            again.push_back(b.nextBelow(79));
        EXPECT_EQ(again, first) << "round " << round;
    }

    // Neighbouring seeds give different sequences.
    b.reseed(12346);
    std::vector<int> other;
    for (int k = 0; k < 200; ++k)
        other.push_back(b.nextBelow(79));
    EXPECT_NE(other, first);
}

TEST(RandomSourceTest, NextBelowStaysInRange)
{
    RandomSource source;
    source.reseed(2024);
    for (const int n : {1, 2, 3, 7, 79, 80, 1000, 1 << 30, INT_MAX}) {
        for (int k = 0; k < 2000; ++k) {
            const int v = source.nextBelow(n);
            ASSERT_GE(v, 0) << "n " << n;
            ASSERT_LT(v, n) << "n " << n;
        }
    }
}

TEST(RandomSourceTest, NextBelowOfNothingIsZero)
{
    RandomSource source;
    source.reseed(1);
    for (const int n : {0, -1, -79, INT_MIN})
        EXPECT_EQ(source.nextBelow(n), 0) << "n " << n;
}

// Chi-square over the 79 values the draw uses. The seeds are fixed, so this is deterministic; the
// bound (about ten standard deviations above the mean of 78) only says "not grossly skewed".
TEST(RandomSourceTest, NextBelow79IsRoughlyUniform)
{
    constexpr int N = 79;
    constexpr int PerValue = 1000;
    RandomSource source;
    for (const std::uint32_t seed : {0u, 1u, 86'399'999u}) {
        source.reseed(seed);
        std::array<int, N> counts{};
        for (int k = 0; k < N * PerValue; ++k)
            ++counts[static_cast<std::size_t>(source.nextBelow(N))];
        double chi2 = 0;
        for (const int c : counts)
            chi2 += double(c - PerValue) * (c - PerValue) / PerValue;
        EXPECT_LT(chi2, 200.0) << "seed " << seed;
    }
}

// With n = 3 * 2^29 a bare modulo of a 32-bit output lands in the lower two thirds of the range
// 75 % of the time instead of 66.7 %; an unbiased draw does not.
TEST(RandomSourceTest, NextBelowHasNoModuloBias)
{
    constexpr int n = 1'610'612'736;
    constexpr int lowerTwoThirds = 1'073'741'824;
    constexpr int samples = 60'000;
    RandomSource source;
    source.reseed(31337);
    int low = 0;
    for (int k = 0; k < samples; ++k)
        low += source.nextBelow(n) < lowerTwoThirds;
    EXPECT_NEAR(double(low) / samples, 2.0 / 3.0, 0.02);
}

}  // namespace
}  // namespace zelvora
