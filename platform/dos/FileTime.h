// OS/2 file dates and times (local time, two-second steps, from 1980) and
// host times, both ways.
#pragma once

#include <time.h>

#include <algorithm>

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

// An all-zero date and time means "not given": -1.
inline time_t FromFileTime(FDATE date, FTIME time) {
    if (date.day == 0 && date.month == 0 && date.year == 0 && time.twosecs == 0 && time.minutes == 0 &&
        time.hours == 0)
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
