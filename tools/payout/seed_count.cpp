// SPDX-License-Identifier: MIT
#include "tools/payout/seed_count.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <thread>
#include <vector>

namespace zelvora {

namespace {

// A draw's hits on both families at once: bit r of the low half is set when the r-th number of
// the first order is drawn, bit r of the high half the same for the second. The card of k numbers
// then has as many hits as its k low bits have ones, so one count per pattern is all a draw adds.
constexpr int PatternBits = MaxPicks;
static_assert(PatternBits <= 16, "both families share one 32-bit pattern");
constexpr std::size_t Patterns = std::size_t{1} << PatternBits;
constexpr std::uint32_t PatternMask = Patterns - 1;

// Seeds handed out at a time: small enough that threads on a busy machine finish together.
constexpr std::uint32_t Chunk = 1u << 18;

struct Tally {
    PerNumber<std::uint64_t> drawn{};
    std::array<std::vector<std::uint32_t>, 2> patterns{std::vector<std::uint32_t>(Patterns),
                                                       std::vector<std::uint32_t>(Patterns)};
};

}  // namespace

SeedCount::Result SeedCount::count(std::uint32_t first, std::uint32_t last,
                                   const std::array<CardOrder, 2>& orders, int threads,
                                   const SourceFactory& makeSource)
{
    PerNumber<std::uint32_t> bitOf{};
    for (std::size_t family = 0; family < orders.size(); ++family) {
        for (int rank = 0; rank < MaxPicks; ++rank) {
            const int number = orders[family][static_cast<std::size_t>(rank)];
            if (number >= 1 && number <= DrawDeck::Size)
                bitOf[static_cast<std::size_t>(number)] |= 1u << (rank + 16 * family);
        }
    }

    // Wider than a seed, so handing out the last chunk below 2^32 cannot wrap round to the first.
    std::atomic<std::uint64_t> next{first};
    const auto work = [&](Tally& tally) {
        DrawDeck deck = makeSource ? DrawDeck(makeSource()) : DrawDeck();
        // Per-pattern counts of one thread fit 32 bits: a day has fewer than 2^32 seeds.
        auto& low = tally.patterns[0];
        auto& high = tally.patterns[1];
        for (;;) {
            const std::uint64_t claimed = next.fetch_add(Chunk);
            if (claimed >= last)
                break;
            const auto begin = static_cast<std::uint32_t>(claimed);
            const std::uint32_t end = last - begin > Chunk ? begin + Chunk : last;
            for (std::uint32_t seed = begin; seed < end; ++seed) {
                deck.shuffle(seed);
                std::uint32_t pattern = 0;
                for (const int number : deck.drawnNumbers()) {
                    ++tally.drawn[static_cast<std::size_t>(number)];
                    pattern |= bitOf[static_cast<std::size_t>(number)];
                }
                ++low[pattern & PatternMask];
                ++high[(pattern >> 16) & PatternMask];
            }
        }
    };

    const int workers = std::max(threads, 1);
    std::vector<Tally> tallies(static_cast<std::size_t>(workers));
    {
        std::vector<std::jthread> pool;
        for (int t = 1; t < workers; ++t)
            pool.emplace_back(work, std::ref(tallies[static_cast<std::size_t>(t)]));
        work(tallies[0]);
    }

    Result result;
    result.seeds = last > first ? last - first : 0;
    for (const Tally& tally : tallies) {
        for (std::size_t n = 0; n < tally.drawn.size(); ++n)
            result.drawn[n] += tally.drawn[n];
        for (std::size_t family = 0; family < tally.patterns.size(); ++family) {
            for (std::uint32_t pattern = 0; pattern < Patterns; ++pattern) {
                const std::uint32_t seen = tally.patterns[family][pattern];
                if (seen == 0)
                    continue;
                for (int k = 1; k <= MaxPicks; ++k) {
                    const int hits = std::popcount(pattern & ((1u << k) - 1));
                    result.hits[family][static_cast<std::size_t>(k)]
                               [static_cast<std::size_t>(hits)] += seen;
                }
            }
        }
    }
    return result;
}

}  // namespace zelvora
