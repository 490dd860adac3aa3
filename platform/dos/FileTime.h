// OS/2 file dates and times (local time, two-second steps, from 1980) and
// host times, both ways.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>

#include "bsedos.h"

namespace pm::dos {

inline void ToFileTime(time_t t, FDATE& date, FTIME& time) {
    struct tm local {};
    localtime_r(&t, &local);
    date = {};
    time = {};
    if (local.tm_year < 80) return;  // before 1980 OS/2 has no date
    date.day = static_cast<USHORT>(local.tm_mday);
    date.month = static_cast<USHORT>(local.tm_mon + 1);
    date.year = static_cast<USHORT>(std::min(local.tm_year - 80, 127));
    time.twosecs = static_cast<USHORT>(local.tm_sec / 2);
    time.minutes = static_cast<USHORT>(local.tm_min);
    time.hours = static_cast<USHORT>(local.tm_hour);
}

struct CivilDate {
    int64_t year, month, day;
};

// The civil date (proleptic Gregorian) of a count of days since 1970-01-01.
inline CivilDate CivilFromDays(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, doy - (153 * mp + 2) / 5 + 1};
}

// ToFileTime for many times at once, such as the files of one directory
// search: the host's offset from UTC is looked up once for each quarter of
// an hour (the steps in which time zones and their changes come) and the
// date is then reckoned from the days, without a call to localtime_r for
// every time. A quarter whose offset changes inside it (no zone today does)
// is converted time by time.
class FileTimeConverter {
public:
    void Convert(time_t t, FDATE& date, FTIME& time) {
        if (t == lastTime_ && haveLast_) {  // a file's times often agree, and files of a folder share them
            date = lastDate_;
            time = lastFileTime_;
            return;
        }
        Reckon(t, date, time);
        haveLast_ = true;
        lastTime_ = t;
        lastDate_ = date;
        lastFileTime_ = time;
    }

private:
    void Reckon(time_t t, FDATE& date, FTIME& time) {
        const int64_t quarter = FloorDiv(t, kQuarter);
        if (quarter != quarter_) Learn(quarter);
        if (!steady_) return ToFileTime(t, date, time);
        const int64_t local = int64_t(t) + offset_;
        const int64_t days = FloorDiv(local, 86400);
        const int64_t secs = local - days * 86400;
        const CivilDate civil = CivilFromDays(days);
        const int64_t year = civil.year, month = civil.month, day = civil.day;
        date = {};
        time = {};
        if (year < 1980) return;  // before 1980 OS/2 has no date
        date.day = static_cast<USHORT>(day);
        date.month = static_cast<USHORT>(month);
        date.year = static_cast<USHORT>(std::min<int64_t>(year - 1980, 127));
        time.twosecs = static_cast<USHORT>(secs % 60 / 2);
        time.minutes = static_cast<USHORT>(secs / 60 % 60);
        time.hours = static_cast<USHORT>(secs / 3600);
    }

    static constexpr int64_t kQuarter = 900;

    static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

    void Learn(int64_t quarter) {
        quarter_ = quarter;
        const time_t first = static_cast<time_t>(quarter * kQuarter), last = first + kQuarter - 1;
        struct tm a {};
        struct tm b {};
        steady_ = localtime_r(&first, &a) && localtime_r(&last, &b) && a.tm_gmtoff == b.tm_gmtoff;
        offset_ = a.tm_gmtoff;
    }

    bool haveLast_ = false;
    time_t lastTime_ = 0;
    FDATE lastDate_{};
    FTIME lastFileTime_{};
    int64_t quarter_ = INT64_MIN;
    int64_t offset_ = 0;
    bool steady_ = false;
};

// An all-zero date and time means "not given": -1.
inline time_t FromFileTime(FDATE date, FTIME time) {
    if (date.day == 0 && date.month == 0 && date.year == 0 && time.twosecs == 0 && time.minutes == 0 && time.hours == 0)
        return -1;
    struct tm local {};
    local.tm_year = date.year + 80;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = time.hours;
    local.tm_min = time.minutes;
    local.tm_sec = time.twosecs * 2;
    local.tm_isdst = -1;
    return mktime(&local);
}

}  // namespace pm::dos
