#include <gtest/gtest.h>

#include "bsedos.h"
#include "dos/Clock.h"

namespace {

struct DateCase {
    int year, month, day, hour, minute, second, hundredths;
    int weekday;  // 0 = Sunday
};

class DateTimeTest : public ::testing::Test {
protected:
    void TearDown() override { pm::clock::UseReal(); }
};

}  // namespace

TEST_F(DateTimeTest, BreaksTheClockIntoDateAndTime) {
    const DateCase cases[] = {
        {1993, 3, 7, 9, 5, 0, 50, 0},
        {1999, 12, 31, 23, 59, 59, 99, 5},
        {2000, 2, 29, 0, 5, 0, 0, 2},
        {1970, 1, 1, 0, 0, 0, 0, 4},
        {2038, 1, 19, 3, 14, 8, 0, 2},
    };
    for (const auto& c : cases) {
        pm::clock::UseVirtual(
            pm::clock::LocalMsFromDate(c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths));
        DATETIME dt{};
        ASSERT_EQ(DosGetDateTime(&dt), (APIRET)NO_ERROR);
        const int got[] = {dt.year, dt.month, dt.day, dt.hours, dt.minutes, dt.seconds, dt.hundredths, dt.weekday};
        const int want[] = {c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths, c.weekday};
        for (size_t i = 0; i < std::size(got); ++i)
            EXPECT_EQ(got[i], want[i]) << "field " << i << " of " << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(DateTimeTest, SleepOnTheVirtualClockIsTimePassing) {
    pm::clock::UseVirtual(pm::clock::LocalMsFromDate(1999, 12, 31, 23, 59, 0, 0));
    ASSERT_EQ(DosSleep(5 * 60 * 1000), (APIRET)NO_ERROR);
    DATETIME dt{};
    DosGetDateTime(&dt);
    EXPECT_EQ(dt.year, 2000);
    EXPECT_EQ(dt.month, 1);
    EXPECT_EQ(dt.day, 1);
    EXPECT_EQ(dt.hours, 0);
    EXPECT_EQ(dt.minutes, 4);
}

TEST_F(DateTimeTest, NullRecordIsRefused) { EXPECT_EQ(DosGetDateTime(nullptr), (APIRET)ERROR_INVALID_PARAMETER); }
