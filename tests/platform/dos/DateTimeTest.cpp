#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bsedos.h"
#include "dos/Clock.h"
#include "dos/FileTime.h"

namespace {

struct DateCase {
    int year, month, day, hour, minute, second, hundredths;
    int weekday;  // 0 = Sunday
};

class DateTimeTest : public ::testing::Test {
protected:
    // The virtual clock is state of the process, not of the fixture, so it would stay set for the
    // tests that follow.
    void TearDown() override { pm::clock::UseReal(); }
};

}  // namespace

TEST_F(DateTimeTest, BreaksTheClockIntoDateAndTime) {
    // Among the moments are the leap day of 2000 and 2038-01-19 03:14:08, which as UTC is one
    // second past what a signed 32-bit time holds.
    const DateCase cases[] = {
        {1993, 3, 7, 9, 5, 0, 50, 0}, {1999, 12, 31, 23, 59, 59, 99, 5}, {2000, 2, 29, 0, 5, 0, 0, 2},
        {1970, 1, 1, 0, 0, 0, 0, 4},  {2038, 1, 19, 3, 14, 8, 0, 2},
    };
    for (const auto& c : cases) {
        pm::clock::UseVirtual(
            pm::clock::LocalMsFromDate(c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths));
        DATETIME dt{};
        ASSERT_EQ(DosGetDateTime(&dt), (APIRET)NO_ERROR);
        // Both arrays list the fields in the same order, so the index in a failure message names
        // the field.
        const int got[] = {dt.year, dt.month, dt.day, dt.hours, dt.minutes, dt.seconds, dt.hundredths, dt.weekday};
        const int want[] = {c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths, c.weekday};
        for (size_t i = 0; i < std::size(got); ++i)
            EXPECT_EQ(got[i], want[i]) << "field " << i << " of " << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(DateTimeTest, SleepOnTheVirtualClockIsTimePassing) {
    pm::clock::UseVirtual(pm::clock::LocalMsFromDate(1999, 12, 31, 23, 59, 0, 0));
    // Five minutes from 23:59 end at 00:04, so the carry has to run through day, month and year.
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

// The converter for many file times gives what localtime_r gives, time by
// time, in zones a quarter or half an hour off, with summer times of half an
// hour, south and north, across their changes, before 1980 and after 2107.
TEST(FileTimeConverter, AgreesWithTheLocalTimeOfEachTime) {
    const char* saved = std::getenv("TZ");
    const std::string savedTz = saved ? saved : "";
    const char* const zones[] = {
        "UTC", "Europe/Berlin", "America/St_Johns", "Asia/Kathmandu", "Australia/Lord_Howe", "America/Los_Angeles"};
    // Spans of a week around summer time changes of 2024, a run over the
    // start of 1980 and the end of 2107, and a day in 1995.
    const struct {
        time_t from;
        int steps;
        time_t step;
    } spans[] = {
        {1711238400, 2016, 300},  // 2024-03-24 .. 03-31
        {1712361600, 2016, 300},  // 2024-04-06 .. 04-13
        {1730332800, 2016, 300},  // 2024-10-31 .. 11-07
        {315446400, 400, 433},    // 1979-12-30 ..
        {4354819200, 400, 433},   // 2107-12-30 ..
        {800000000, 900, 97},
    };
    for (const char* zone : zones) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        pm::dos::FileTimeConverter converter;
        for (const auto& span : spans) {
            for (int i = 0; i < span.steps; ++i) {
                const time_t t = span.from + i * span.step;
                FDATE wantDate{}, gotDate{};
                FTIME wantTime{}, gotTime{};
                pm::dos::ToFileTime(t, wantDate, wantTime);
                // Each time twice in a row, as a file's times and a folder's
                // files often agree.
                for (int again = 0; again < 2; ++again) {
                    converter.Convert(t, gotDate, gotTime);
                    ASSERT_EQ(std::memcmp(&wantDate, &gotDate, sizeof wantDate), 0) << zone << " at " << t;
                    ASSERT_EQ(std::memcmp(&wantTime, &gotTime, sizeof wantTime), 0) << zone << " at " << t;
                }
            }
        }
    }
    if (saved)
        ::setenv("TZ", savedTz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}
