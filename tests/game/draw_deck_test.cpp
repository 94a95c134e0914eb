// SPDX-License-Identifier: MIT
// The shuffle: fill, one reseed, then 80 exchanges of position i with a partner drawn from 1..79.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/draw_deck.h"

namespace zelvora {
namespace {

using Arrangement = std::array<int, DrawDeck::Size>;

Arrangement arrangementOf(const DrawDeck& deck)
{
    Arrangement out{};
    for (int p = 1; p <= DrawDeck::Size; ++p)
        out[static_cast<std::size_t>(p - 1)] = deck.numberAt(p);
    return out;
}

// The exchange procedure written out again, for a given list of partners 1..79.
Arrangement referenceShuffle(const std::vector<int>& partners)
{
    Arrangement deck{};
    for (int k = 1; k <= DrawDeck::Size; ++k)
        deck[static_cast<std::size_t>(k - 1)] = k;
    for (int i = 1; i <= DrawDeck::Size; ++i)
        std::swap(deck[static_cast<std::size_t>(i - 1)],
                  deck[static_cast<std::size_t>(partners[static_cast<std::size_t>(i - 1)] - 1)]);
    return deck;
}

// Yields one value forever.
class FixedSource : public RandomSource {
public:
    explicit FixedSource(int value) : value_(value) {}
    void reseed(std::uint32_t) override {}
    int nextBelow(int) override { return value_; }

private:
    int value_;
};

// The real generator, with every call written down.
class RecordingSource : public RandomSource {
public:
    struct Log {
        std::vector<std::uint32_t> seeds;
        std::vector<int> bounds;
        std::vector<int> results;
    };
    explicit RecordingSource(Log& log) : log_(log) {}
    void reseed(std::uint32_t seed) override
    {
        log_.seeds.push_back(seed);
        RandomSource::reseed(seed);
    }
    int nextBelow(int n) override
    {
        const int v = RandomSource::nextBelow(n);
        log_.bounds.push_back(n);
        log_.results.push_back(v);
        return v;
    }

private:
    Log& log_;
};

testing::AssertionResult isPermutation(const Arrangement& deck)
{
    std::array<int, DrawDeck::Size + 1> seen{};
    for (std::size_t p = 0; p < deck.size(); ++p) {
        const int n = deck[p];
        if (n < 1 || n > DrawDeck::Size)
            return testing::AssertionFailure() << "position " << p + 1 << " holds " << n;
        if (seen[static_cast<std::size_t>(n)]++)
            return testing::AssertionFailure() << n << " stands twice, again at position " << p + 1;
    }
    return testing::AssertionSuccess();
}

struct FixedCase {
    std::string name;
    int value;
    DrawDeck::Drawn drawn;
    int at79;
    int at80;
};
void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixedSourceTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedSourceTest, GivesTheKnownArrangement)
{
    const FixedCase& c = GetParam();
    DrawDeck deck(std::make_unique<FixedSource>(c.value));
    deck.shuffle(0);
    EXPECT_EQ(deck.drawnNumbers(), c.drawn);
    EXPECT_EQ(deck.numberAt(79), c.at79);
    EXPECT_EQ(deck.numberAt(80), c.at80);
    EXPECT_TRUE(isPermutation(arrangementOf(deck)));
    EXPECT_EQ(arrangementOf(deck), referenceShuffle(std::vector<int>(80, c.value + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedSourceTest,
    testing::Values(
        // Partner 1 at every step: each number moves up by one and 80 ends at the front.
        FixedCase{"AlwaysZero",
                  0,
                  {80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
                  78,
                  79},
        // Partner 79 at every step: 79 is carried to the front, 80 only moves at the last step.
        FixedCase{"AlwaysSeventyEight",
                  78,
                  {79, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
                  80,
                  78}),
    [](const testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

TEST(DrawDeckTest, RealGeneratorGivesTheReferenceDraws)
{
    // Computed by the independent PCG32 reference with the exchange procedure above.
    const std::pair<std::uint32_t, DrawDeck::Drawn> cases[] = {
        {0u, {17, 32, 16, 75, 42, 57, 74, 78, 25, 70, 21, 68, 19, 23, 76, 60, 20, 38, 24, 80}},
        {49'530'250u,
         {36, 37, 72, 2, 35, 32, 1, 34, 66, 40, 29, 30, 52, 12, 50, 45, 25, 9, 58, 28}},
        {86'399'999u, {69, 77, 58, 10, 73, 16, 6, 28, 74, 26, 15, 5, 1, 51, 34, 54, 7, 39, 66, 36}},
    };
    DrawDeck deck;
    for (const auto& [seed, drawn] : cases) {
        deck.shuffle(seed);
        EXPECT_EQ(deck.drawnNumbers(), drawn) << "seed " << seed;
    }
}

// Over many seeds: one reseed and 80 draws below 79 per shuffle, the arrangement is exactly the
// exchange procedure on the partners drawn, a permutation, with 80 never left at position 80 and
// drawn exactly when the last partner is 20 or less.
TEST(DrawDeckTest, EveryShuffleFollowsTheExchangeProcedure)
{
    RecordingSource::Log log;
    DrawDeck deck(std::make_unique<RecordingSource>(log));
    int eightyDrawn = 0, eightyNotDrawn = 0;
    for (std::uint32_t k = 0; k < 3000; ++k) {
        const std::uint32_t seed = k < 1000 ? k : (k * 28'807u) % 86'400'000u;
        log = {};
        deck.shuffle(seed);

        ASSERT_EQ(log.seeds, std::vector<std::uint32_t>{seed}) << "seed " << seed;
        ASSERT_EQ(log.bounds, std::vector<int>(80, 79)) << "seed " << seed;
        std::vector<int> partners;
        for (const int v : log.results)
            partners.push_back(v + 1);

        const Arrangement arrangement = arrangementOf(deck);
        ASSERT_TRUE(isPermutation(arrangement)) << "seed " << seed;
        ASSERT_EQ(arrangement, referenceShuffle(partners)) << "seed " << seed;
        ASSERT_NE(deck.numberAt(80), 80) << "seed " << seed;
        ASSERT_EQ(deck.numberAt(partners.back()), 80) << "seed " << seed;

        const DrawDeck::Drawn drawn = deck.drawnNumbers();
        for (int p = 1; p <= DrawCount; ++p)
            ASSERT_EQ(drawn[static_cast<std::size_t>(p - 1)], deck.numberAt(p)) << "seed " << seed;
        const bool has80 = std::find(drawn.begin(), drawn.end(), 80) != drawn.end();
        ASSERT_EQ(has80, partners.back() <= 20)
            << "seed " << seed << ", last partner " << partners.back();
        ++(has80 ? eightyDrawn : eightyNotDrawn);
    }
    // Both sides of the rule were seen.
    EXPECT_GT(eightyDrawn, 0);
    EXPECT_GT(eightyNotDrawn, 0);
}

TEST(DrawDeckTest, SameSeedSameDeckWhateverItHeld)
{
    DrawDeck fresh;
    for (const std::uint32_t seed : {0u, 777u, 49'530'250u, 86'399'999u}) {
        fresh.shuffle(seed);
        const Arrangement expected = arrangementOf(fresh);
        DrawDeck used;
        for (const std::uint32_t before : {5u, seed, 123'456u}) {
            used.shuffle(before);
            used.shuffle(seed);
            EXPECT_EQ(arrangementOf(used), expected) << "seed " << seed << " after " << before;
        }
    }
}

TEST(DrawDeckTest, PositionsOutsideTheDeckReadAsZero)
{
    DrawDeck deck;
    deck.shuffle(3);
    for (const int p : {0, 81, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(deck.numberAt(p), 0) << p;
}

// A substituted source that breaks its contract must not push the exchange outside the deck,
// nor to position 80, which is never a partner: below 0 reads as partner 1, 79 and above as 79.
TEST(DrawDeckTest, MisbehavingSourceStillGivesAPermutation)
{
    const struct {
        int value;
        int partner;
    } cases[] = {{-1, 1}, {INT32_MIN, 1}, {79, 79}, {80, 79}, {1000, 79}, {INT32_MAX, 79}};
    for (const auto& c : cases) {
        DrawDeck deck(std::make_unique<FixedSource>(c.value));
        deck.shuffle(1);
        const Arrangement arrangement = arrangementOf(deck);
        EXPECT_TRUE(isPermutation(arrangement)) << "source yields " << c.value;
        EXPECT_EQ(arrangement, referenceShuffle(std::vector<int>(80, c.partner)))
            << "source yields " << c.value;
    }
}

TEST(DrawDeckTest, NoSourceMeansTheRealGenerator)
{
    DrawDeck withNull(nullptr), standard;
    withNull.shuffle(4242);
    standard.shuffle(4242);
    EXPECT_EQ(arrangementOf(withNull), arrangementOf(standard));
}

}  // namespace
}  // namespace zelvora
