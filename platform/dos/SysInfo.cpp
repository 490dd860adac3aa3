// DosQuerySysInfo, DosGetDateTime and DosSleep.
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "bsedos.h"
#include "dos/Clock.h"
#include "FileTime.h"
#include "dos/Prefix.h"

namespace {

constexpr ULONG kPageSize = 4096;

// The values that this system reports, by QSV_ index. The version is that of
// OS/2 2.1 (20.10), the system the interface describes.
bool SysValue(ULONG index, ULONG& value) {
    switch (index) {
    case QSV_MAX_PATH_LENGTH: value = CCHMAXPATH; return true;
    case QSV_MAX_TEXT_SESSIONS: value = 16; return true;
    case QSV_MAX_PM_SESSIONS: value = 16; return true;
    case QSV_MAX_VDM_SESSIONS: value = 0; return true;
    // Drives count from 1 for A, so a boot drive C gives 'C' - 'A' + 1 = 3.
    case QSV_BOOT_DRIVE: value = static_cast<ULONG>(pm::dos::BootDrive() - 'A' + 1); return true;
    case QSV_DYN_PRI_VARIATION: value = 1; return true;
    case QSV_MAX_WAIT: value = 3; return true;
    case QSV_MIN_SLICE: value = 32; return true;
    case QSV_MAX_SLICE: value = 248; return true;
    case QSV_PAGE_SIZE: value = kPageSize; return true;
    case QSV_VERSION_MAJOR: value = 20; return true;
    case QSV_VERSION_MINOR: value = 10; return true;
    case QSV_VERSION_REVISION: value = 0; return true;
    case QSV_MS_COUNT: value = pm::clock::TickMs(); return true;
    // Whole seconds, split over two values: this one keeps the low 32 bits and QSV_TIME_HIGH the
    // rest, which is 0 until the count passes 4294967295.
    case QSV_TIME_LOW: value = static_cast<ULONG>(static_cast<uint64_t>(pm::clock::NowMs() / 1000)); return true;
    case QSV_TIME_HIGH: value = static_cast<ULONG>(static_cast<uint64_t>(pm::clock::NowMs() / 1000) >> 32); return true;
    case QSV_TOTPHYSMEM:
    case QSV_TOTRESMEM:
    case QSV_TOTAVAILMEM:
    case QSV_MAXPRMEM:
    case QSV_MAXSHMEM: {
        // QSV_TOTPHYSMEM counts all physical pages, the other queries here the available ones.
        // sysconf gives -1 when it cannot tell, which ends up as 0 bytes.
        const long pages = ::sysconf(index == QSV_TOTPHYSMEM ? _SC_PHYS_PAGES : _SC_AVPHYS_PAGES);
        const uint64_t bytes = pages > 0 ? static_cast<uint64_t>(pages) * kPageSize : 0;
        // The result is capped, not wrapped: 2097152 pages of 4096 bytes are 8589934592 bytes and
        // are reported as 4294967295.
        value = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(bytes);
        if (index == QSV_TOTRESMEM) value = 0;
        return true;
    }
    case QSV_TIMER_INTERVAL: value = 310; return true;  // tenths of a millisecond, as OS/2 reports
    case QSV_MAX_COMP_LENGTH: value = CCHMAXPATHCOMP - 1; return true;
    case QSV_FOREGROUND_FS_SESSION: value = 1; return true;
    case QSV_FOREGROUND_PROCESS: value = static_cast<ULONG>(::getpid()); return true;
    default: return false;
    }
}

}  // namespace

PMAPI APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    // Indexes start at 1 and both ends count, so iStart 5 and iLast 7 ask for three values.
    if (iStart < 1 || iLast > QSV_MAX || iStart > iLast) return ERROR_INVALID_PARAMETER;
    if (!pBuf) return ERROR_INVALID_PARAMETER;
    const ULONG count = iLast - iStart + 1;
    // Multiplied in 64 bits so that the product cannot wrap, and checked before anything is
    // written.
    if (static_cast<uint64_t>(count) * sizeof(ULONG) > cbBuf) return ERROR_BUFFER_OVERFLOW;
    pm::dos::EnsurePrefix();
    auto* out = static_cast<ULONG*>(pBuf);
    for (ULONG i = 0; i < count; ++i) {
        ULONG value = 0;
        // An index without a value ends the call here; the values before it are already in the
        // caller's buffer.
        if (!SysValue(iStart + i, value)) return ERROR_INVALID_PARAMETER;
        std::memcpy(out + i, &value, sizeof value);
    }
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosGetDateTime(PDATETIME pdt) {
    if (!pdt) return ERROR_INVALID_PARAMETER;
    const int64_t ms = pm::clock::NowMs();
    // NowMs counts local wall-clock time from 1970, so the calendar comes from
    // it without any time zone.
    int64_t days = ms / 86400000;
    int64_t inDay = ms % 86400000;
    // Division rounds toward zero, so times before 1970 need a step back: ms = -1 gives day 0 and
    // -1, corrected to day -1 and 86399999, the last millisecond of 1969-12-31.
    if (inDay < 0) {
        inDay += 86400000;
        --days;
    }
    const pm::dos::CivilDate civil = pm::dos::CivilFromDays(days);
    const int64_t year = civil.year, month = civil.month, day = civil.day;

    // For inDay = 45296780 these lines give 12 hours, 34 minutes, 56 seconds and 78 hundredths.
    pdt->hours = static_cast<UCHAR>(inDay / 3600000);
    pdt->minutes = static_cast<UCHAR>(inDay / 60000 % 60);
    pdt->seconds = static_cast<UCHAR>(inDay / 1000 % 60);
    pdt->hundredths = static_cast<UCHAR>(inDay / 10 % 100);
    pdt->day = static_cast<UCHAR>(day);
    pdt->month = static_cast<UCHAR>(month);
    pdt->year = static_cast<USHORT>(year);
    // Sunday is 0. Adding 7 lifts a negative remainder: day -1 gives (-1 + 7 + 4) % 7 = 3, a
    // Wednesday.
    pdt->weekday = static_cast<UCHAR>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday

    // The zone: minutes west of UTC, as OS/2 counts them.
    const time_t now = ::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC, hence the minus: 3600 becomes -60.
    pdt->timezone = static_cast<SHORT>(-local.tm_gmtoff / 60);
    return NO_ERROR;
}

PMAPI APIRET APIENTRY DosSleep(ULONG msec) {
    if (pm::clock::IsVirtual()) {
        // On the virtual clock a sleep is time passing, not a wait.
        pm::clock::AdvanceVirtual(msec);
        return NO_ERROR;
    }
    // A zero sleep only offers the processor to other threads.
    if (msec == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return NO_ERROR;
}
