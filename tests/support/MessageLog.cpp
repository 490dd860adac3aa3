/*
 * Logs the window messages a test sees, marks each as posted or sent, and compares the log with a
 * table of expected rows. An input hook remembers the message last taken from the watched queue,
 * and Add counts a message as posted when it equals that one. Watch therefore has to come before
 * the messages are dispatched, and both must run on the same thread, since the remembered message
 * is thread-local. Matches decides whether the rows fit the whole log; only on a mismatch does it
 * have Report align the two and print them side by side.
 */
#include "support/MessageLog.h"

#include <algorithm>
#include <cstdint>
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

// A value in hex: eight digits, sixteen when its upper half is used.
std::string Hex(uintptr_t v) {
    char buf[24];
    // 0x1F gives 0000001F, 0x100000000 gives 0000000100000000.
    if (v >> 32)
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(v));
    else
        std::snprintf(buf, sizeof buf, "%08X", unsigned(v));
    return buf;
}

bool Accepts(const Param& p, uintptr_t v) { return !p.fCheck || p.value == v; }

}  // namespace

MessageLog& MessageLog::Get() {
    static MessageLog log;
    return log;
}

void MessageLog::Watch(HAB hab, HMQ hmq) {
    // Drops an earlier hook first, so one queue is watched at a time. The handles are stored only
    // if the new hook was set; after a failure they stay null and a later Unwatch releases
    // nothing.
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
    // The first match uses the mark up: an equal message that arrives again without a new take
    // from the queue counts as sent. A message that differs, such as one sent before the taken one
    // is recorded, leaves the mark pending.
    if (fPosted) t_taken.fPending = false;
    seen_.push_back(
        Seen{hwnd, msg, reinterpret_cast<uintptr_t>(mp1), reinterpret_cast<uintptr_t>(mp2), fPosted, rec1, rec2});
}

std::string MessageLog::NameOf(HWND hwnd) const {
    auto it = names_.find(hwnd);
    return it != names_.end() ? it->second : Hex(hwnd);
}

bool MessageLog::Fits(const Row& row, const Seen& seen) const {
    if (row.msg != seen.msg) return false;
    if (row.window && NameOf(seen.hwnd) != row.window) return false;
    // Only the low 16 bits count here, whether or not mp1 is marked for checking: 0x00010005 fits
    // a row value of 5.
    if (row.fl & kMp1Low) {
        if (USHORT(seen.mp1) != USHORT(row.mp1.value)) return false;
    } else if (!Accepts(row.mp1, seen.mp1)) {
        return false;
    }
    if (!Accepts(row.mp2, seen.mp2)) return false;
    if (!Accepts(row.rec1, seen.rec1) || !Accepts(row.rec2, seen.rec2)) return false;
    if ((row.fl & kSent) && seen.fPosted) return false;
    if ((row.fl & kPosted) && !seen.fPosted) return false;
    return true;
}

std::string MessageLog::Describe(const Row& row) const {
    std::string s = row.window ? std::string(row.window) + " " : std::string();
    s += MessageName(row.msg);
    if (row.fl & kMp1Low)
        s += " (" + std::to_string(USHORT(row.mp1.value)) + ")";
    else if (row.mp1.fCheck)
        s += " " + Hex(row.mp1.value);
    else if (row.mp2.fCheck)
        s += " *";
    // An unchecked mp1 has left a * in its place, so this value cannot be mistaken for mp1.
    if (row.mp2.fCheck) s += " " + Hex(row.mp2.value);
    if (row.rec1.fCheck || row.rec2.fCheck)
        s += " [" + (row.rec1.fCheck ? Hex(row.rec1.value) : "*") + " " +
             (row.rec2.fCheck ? Hex(row.rec2.value) : "*") + "]";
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
    // A row whose msg is 0 ends the table, so message 0 itself cannot be expected.
    size_t n = 0;
    while (rows[n].msg) ++n;
    const size_t m = seen_.size();
    // fits[i][j]: rows i.. match the log from j on; an optional row may
    // match nothing.
    std::vector<std::vector<char>> fits(n + 1, std::vector<char>(m + 1, 0));
    fits[n][m] = 1;
    // Filled from the ends backwards, since a cell reads the next row and the next message. With
    // rows A, optional B, C and a log of A, C, row B is skipped at fits[1][1], which makes
    // fits[0][0] 1.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m + 1; j-- > 0;)
            fits[i][j] = (j < m && Fits(rows[i], seen_[j]) && fits[i + 1][j + 1]) ||
                         ((rows[i].fl & kOptional) && fits[i + 1][j]);
    if (fits[0][0]) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Report(name, rows, n);
}

std::string MessageLog::Report(const char* name, const Row* rows, size_t n) const {
    const size_t m = seen_.size();
    // The closest alignment: cost[i][j] is the fewest differences between
    // rows i.. and the log from j on. A row beside a message it does not fit,
    // a row missing from the log and a message no row asked for each count
    // one; an optional row that is missing counts nothing.
    std::vector<std::vector<size_t>> cost(n + 1, std::vector<size_t>(m + 1, 0));
    auto skipRow = [&](size_t i) -> size_t { return (rows[i].fl & kOptional) ? 0 : 1; };
    for (size_t i = n + 1; i-- > 0;)
        for (size_t j = m + 1; j-- > 0;) {
            // With both ends reached nothing differs, so the cell keeps its 0. Elsewhere at least
            // one of the three choices applies, so SIZE_MAX never remains.
            if (i == n && j == m) continue;
            size_t best = SIZE_MAX;
            if (i < n && j < m) best = std::min(best, (Fits(rows[i], seen_[j]) ? 0 : 1) + cost[i + 1][j + 1]);
            if (i < n) best = std::min(best, skipRow(i) + cost[i + 1][j]);
            if (j < m) best = std::min(best, 1 + cost[i][j + 1]);
            cost[i][j] = best;
        }

    std::string text = std::string("\n  sequence \"") + name + "\" differs\n";
    char line[480];
    auto print = [&](bool fDiffers, const std::string& row, const std::string& seen) {
        std::snprintf(line, sizeof line, "%s %-48s | %s\n", fDiffers ? "*" : " ", row.c_str(), seen.c_str());
        text += line;
    };
    // Pads one- and two-digit numbers to four columns, in line with the heading.
    auto numbered = [](size_t k, const std::string& s) { return std::to_string(k) + (k < 10 ? "   " : "  ") + s; };
    print(false, "#   expected", "#   seen");
    // Walks the alignment, a fitting pair first where several are as close.
    for (size_t i = 0, j = 0; i < n || j < m;) {
        const bool fFits = i < n && j < m && Fits(rows[i], seen_[j]);
        // Each branch takes a step that accounts for the cell's cost, so the starred lines add up
        // to cost[0][0]. The last branch is left for a row beside a message it does not fit: row A
        // against a lone X costs 1 as a pair but 2 as one missing and one extra.
        if (fFits && cost[i][j] == cost[i + 1][j + 1]) {
            print(false, numbered(i, Describe(rows[i])), numbered(j, Describe(seen_[j])));
            ++i, ++j;
        } else if (i < n && cost[i][j] == skipRow(i) + cost[i + 1][j]) {
            // A missing optional row is listed without a star, as it cost nothing.
            print(skipRow(i) != 0, numbered(i, Describe(rows[i])), "-");
            ++i;
        } else if (j < m && cost[i][j] == 1 + cost[i][j + 1]) {
            print(true, "-", numbered(j, Describe(seen_[j])));
            ++j;
        } else {
            print(true, numbered(i, Describe(rows[i])), numbered(j, Describe(seen_[j])));
            ++i, ++j;
        }
    }
    return text;
}

}  // namespace pm::test
