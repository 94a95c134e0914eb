// SPDX-License-Identifier: MIT
// The pay table, entry by entry against the independent copy, and 0 for everything else.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/pay_table.h"
#include "reference_pay_table.h"

namespace zelvora {
namespace {

using test::PayingEntries;
using test::referenceMultiple;

TEST(PayTableTest, EveryListedEntryPaysItsMultiple)
{
    for (const test::PayEntry& e : PayingEntries)
        EXPECT_EQ(PayTable::payMultiple(e.picks, e.hits), e.multiple)
            << e.picks << " picks, " << e.hits << " hits";
}

TEST(PayTableTest, EveryOtherPairPaysNothing)
{
    std::vector<int> values;
    for (int v = -3; v <= 20; ++v)
        values.push_back(v);
    for (const int v : {INT_MIN, INT_MIN + 1, -1000, 79, 80, 1000, INT_MAX})
        values.push_back(v);
    int paying = 0;
    for (const int picks : values) {
        for (const int hits : values) {
            const int expected = referenceMultiple(picks, hits);
            paying += expected > 0;
            EXPECT_EQ(PayTable::payMultiple(picks, hits), expected)
                << picks << " picks, " << hits << " hits";
        }
    }
    // The grid covers every listed entry, so the copy holds no duplicate or zero entry.
    EXPECT_EQ(paying, static_cast<int>(PayingEntries.size()));
}

}  // namespace
}  // namespace zelvora
