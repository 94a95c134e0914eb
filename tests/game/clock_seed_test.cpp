// SPDX-License-Identifier: MIT
// The seed of a draw: milliseconds since midnight UTC, whatever the local time zone says.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "game/draw_deck.h"

namespace zelvora {
namespace {

using namespace std::chrono;

struct Moment {
    std::string name;
    year_month_day date;
    hours h;
    minutes m;
    seconds s;
    milliseconds ms;
    microseconds extra;
    std::uint32_t expected;
};

system_clock::time_point at(const Moment& c)
{
    return time_point_cast<system_clock::duration>(sys_days{c.date} + c.h + c.m + c.s + c.ms
                                                   + c.extra);
}

const Moment Moments[] = {
    {"Midnight", 2026y / December / 20, 0h, 0min, 0s, 0ms, 0us, 0u},
    {"Afternoon", 2026y / December / 20, 13h, 45min, 30s, 250ms, 0us, 49'530'250u},
    {"LastMillisecond", 2026y / December / 20, 23h, 59min, 59s, 999ms, 0us, 86'399'999u},
    // Parts of a millisecond are dropped, never rounded into the next day.
    {"LastMicrosecond", 2026y / December / 20, 23h, 59min, 59s, 999ms, 999us, 86'399'999u},
    {"LeapDay", 2000y / February / 29, 13h, 45min, 30s, 250ms, 0us, 49'530'250u},
    {"Epoch", 1970y / January / 1, 0h, 0min, 0s, 0ms, 0us, 0u},
    {"BeforeEpoch", 1969y / December / 31, 23h, 59min, 59s, 999ms, 0us, 86'399'999u},
    {"FarFuture", 2199y / July / 4, 6h, 7min, 8s, 9ms, 0us, 22'028'009u},
};

// Sets TZ for one test and puts the old value back afterwards.
class ClockSeedTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
    }
    void TearDown() override
    {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void useZone(const char* tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    // The local hour of a fixed moment, to show that the zone really changed.
    static int localHourAtNoonUtc()
    {
        const std::time_t noon = 12 * 3600;
        std::tm local{};
        localtime_r(&noon, &local);
        return local.tm_hour * 60 + local.tm_min;
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(ClockSeedTest, MillisecondsSinceMidnightUtc)
{
    for (const Moment& c : Moments)
        EXPECT_EQ(clockSeedAt(at(c)), c.expected) << c.name;
}

// POSIX zone strings need no time zone database: UTC+5:30 and UTC-11 put local midnight far
// from UTC midnight, on different days.
TEST_F(ClockSeedTest, LocalTimeZoneChangesNothing)
{
    useZone("ZLV-05:30");
    const int eastHour = localHourAtNoonUtc();
    for (const Moment& c : Moments)
        EXPECT_EQ(clockSeedAt(at(c)), c.expected) << c.name << " in UTC+5:30";
    useZone("ZLV+11");
    const int westHour = localHourAtNoonUtc();
    for (const Moment& c : Moments)
        EXPECT_EQ(clockSeedAt(at(c)), c.expected) << c.name << " in UTC-11";
    EXPECT_EQ(eastHour, 17 * 60 + 30);
    EXPECT_EQ(westHour, 1 * 60);
}

// clockSeed reads the real clock: its value lies between two readings taken around it.
TEST_F(ClockSeedTest, ClockSeedReadsTheSystemClockInUtc)
{
    for (const char* zone : {"ZLV-05:30", "ZLV+11"}) {
        useZone(zone);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::uint32_t before = clockSeedAt(system_clock::now());
            const std::uint32_t seed = clockSeed();
            const std::uint32_t after = clockSeedAt(system_clock::now());
            if (after < before)
                continue;  // midnight passed in between
            EXPECT_LE(before, seed) << zone;
            EXPECT_LE(seed, after) << zone;
            EXPECT_LT(seed, 86'400'000u);
            break;
        }
    }
}

}  // namespace
}  // namespace zelvora
