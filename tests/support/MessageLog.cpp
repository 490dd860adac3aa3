/*
 * Keeps a log of the messages that test window procedures receive and checks it against a table of
 * expected rows. An input hook notes what the watched queue hands out last, and Add compares each
 * recorded message with that note to tell posted from sent. The note is per thread, so dispatching
 * and recording belong on the same thread. Matches aligns rows and log through Fits; window names
 * are looked up at that point, not when a message is added.
 */
#include "support/MessageLog.h"

#include <algorithm>
#include <cstdio>

namespace pm::test {
namespace {

// The message the watched queue handed out last, until a recorder sees it.
struct Taken {
    bool fPending = false;
    QMSG qmsg{};
};
thread_local Taken t_taken;

BOOL EXPENTRY InputHook(HAB, PQMSG pqmsg, ULONG) {
    t_taken.fPending = true;
    t_taken.qmsg = *pqmsg;
    return FALSE;  // only watches: the message goes on to its window
}

std::string Hex(ULONG ul) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", unsigned(ul));
    return buf;
}

}  // namespace

MessageLog& MessageLog::Get() {
    static MessageLog log;
    return log;
}

void MessageLog::Watch(HAB hab, HMQ hmq) {
    // Only one queue's handles are kept, so an earlier hook has to be released before they are
    // overwritten.
    Unwatch();
    if (WinSetHook(hab, hmq, HK_INPUT, reinterpret_cast<PFN>(InputHook), NULLHANDLE)) {
        habWatched_ = hab;
        hmqWatched_ = hmq;
    }
    t_taken = Taken{};
}

void MessageLog::Unwatch() {
    if (hmqWatched_) WinReleaseHook(habWatched_, hmqWatched_, HK_INPUT, reinterpret_cast<PFN>(InputHook), NULLHANDLE);
    habWatched_ = NULLHANDLE;
    hmqWatched_ = NULLHANDLE;
    t_taken = Taken{};
}

void MessageLog::Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rec1, ULONG rec2) {
    const QMSG& q = t_taken.qmsg;
    const bool fPosted = t_taken.fPending && q.hwnd == hwnd && q.msg == msg && q.mp1 == mp1 && q.mp2 == mp2;
    // One handed-out message accounts for one entry: an identical message sent while it is being
    // handled is logged as sent.
    if (fPosted) t_taken.fPending = false;
    seen_.push_back(Seen{hwnd, msg, ULONG(LONGFROMMP(mp1)), ULONG(LONGFROMMP(mp2)), fPosted, rec1, rec2});
}

std::string MessageLog::NameOf(HWND hwnd) const {
    auto it = names_.find(hwnd);
    return it != names_.end() ? it->second : Hex(hwnd);
}

bool MessageLog::Fits(const Row& row, const Seen& seen) const {
    if (row.msg != seen.msg) return false;
    if (row.window && NameOf(seen.hwnd) != row.window) return false;
    // Here kAny is no wildcard: it is cut to 0xFFFF and compared. A row with 0x0065 fits a seen
    // mp1 of 0x00040065.
    if (row.fl & kMp1Low) {
        if (SHORT1FROMMP(MPFROMLONG(seen.mp1)) != USHORT(row.mp1)) return false;
    } else if (row.mp1 != kAny && row.mp1 != seen.mp1) {
        return false;
    }
    if (row.mp2 != kAny && row.mp2 != seen.mp2) return false;
    if (row.rec1 != kAny && row.rec1 != seen.rec1) return false;
    if (row.rec2 != kAny && row.rec2 != seen.rec2) return false;
    if ((row.fl & kSent) && seen.fPosted) return false;
    if ((row.fl & kPosted) && !seen.fPosted) return false;
    return true;
}

std::string MessageLog::Describe(const Row& row) const {
    std::string s = row.window ? std::string(row.window) + " " : std::string();
    s += MessageName(row.msg);
    if (row.fl & kMp1Low)
        s += " (" + std::to_string(USHORT(row.mp1)) + ")";
    else if (row.mp1 != kAny)
        s += " " + Hex(row.mp1);
    else if (row.mp2 != kAny)
        s += " *";
    if (row.mp2 != kAny) s += " " + Hex(row.mp2);
    if (row.rec1 != kAny || row.rec2 != kAny)
        s += " [" + (row.rec1 != kAny ? Hex(row.rec1) : "*") + " " + (row.rec2 != kAny ? Hex(row.rec2) : "*") + "]";
    if (row.fl & kSent) s += " sent";
    if (row.fl & kPosted) s += " posted";
    if (row.fl & kOptional) s += " (optional)";
    return s;
}

std::string MessageLog::Describe(const Seen& seen) const {
    std::string s = NameOf(seen.hwnd) + " " + MessageName(seen.msg) + " " + Hex(seen.mp1) + " " + Hex(seen.mp2);
    if (seen.rec1 || seen.rec2) s += " [" + Hex(seen.rec1) + " " + Hex(seen.rec2) + "]";
    s += seen.fPosted ? " posted" : " sent";
    return s;
}

::testing::AssertionResult MessageLog::Matches(const char* name, const Row* rows) const {
    size_t n = 0;
    while (rows[n].msg) ++n;
    const size_t m = seen_.size();
    // fits[i][j]: rows i.. match the log from j on; an optional row may
    // match nothing.
    std::vector<std::vector<char>> fits(n + 1, std::vector<char>(m + 1, 0));
    // With no rows left only the end of the log matches, so surplus messages fail the comparison.
    fits[n][m] = 1;
    // Runs backwards because each cell reads row i + 1. For rows A, optional B, C and the log A,
    // C: C sets fits[2][1], skipping B sets fits[1][1], and A sets fits[0][0].
    for (size_t i = n; i-- > 0;)
        for (size_t j = m + 1; j-- > 0;)
            fits[i][j] = (j < m && Fits(rows[i], seen_[j]) && fits[i + 1][j + 1]) ||
                         ((rows[i].fl & kOptional) && fits[i + 1][j]);
    if (fits[0][0]) return ::testing::AssertionSuccess();

    std::string text = std::string("\n  sequence \"") + name + "\" differs\n";
    char line[400];
    std::snprintf(line, sizeof line, "  %-3s %-44s | %s\n", "#", "expected", "seen");
    text += line;
    // Pairs lines by index, not by the alignment above, so after a skipped optional row later
    // lines can be starred although they would match one place on.
    for (size_t i = 0; i < std::max(n, m); ++i) {
        const std::string e = i < n ? Describe(rows[i]) : "-";
        const std::string s = i < m ? Describe(seen_[i]) : "-";
        const bool fSame = i < n && i < m && Fits(rows[i], seen_[i]);
        std::snprintf(line, sizeof line, "%s %-3zu %-44s | %s\n", fSame ? " " : "*", i, e.c_str(), s.c_str());
        text += line;
    }
    return ::testing::AssertionFailure() << text;
}

}  // namespace pm::test
