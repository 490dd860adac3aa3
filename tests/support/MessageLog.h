// The one message-sequence matcher of the tests. A recorder (a window
// procedure of the test) adds what its windows get to the log; a test then
// compares the log with a table of expected rows closed by a zero row. A row
// names the message and, where it matters, its parameters, the window (by a
// name given to the log), whether it was sent or posted, and whether it may
// be missing. On a mismatch the table's name and both sequences are printed
// side by side, messages by name, along the closest alignment of the two:
// each row beside the message it matched, missing and unexpected messages
// on lines of their own.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "os2.h"

namespace pm::test {

// What a row asks of one parameter or record value: nothing (kAny), or a
// value compared with every bit of what was sent. "Not checked" is a flag of
// its own, so that any value can be asked for, LIT_NONE's 0xFFFFFFFF too.
struct AnyValue {};
inline constexpr AnyValue kAny{};

// Integers wider than ULONG, which would lose their upper half on the way
// to it: a whole parameter is given as Mp(...).
template <class T>
concept WiderThanUlong = (sizeof(T) > sizeof(ULONG)) && std::integral<T>;

struct Param {
    bool fCheck = false;
    uintptr_t value = 0;

    constexpr Param() = default;
    constexpr Param(AnyValue) {}
    // A 32-bit value, as MPFROMLONG carries it.
    constexpr Param(ULONG ul) : fCheck(true), value(ul) {}
    template <WiderThanUlong T>
    Param(T) = delete;
};

// A pointer-sized parameter asked for whole: Mp(MPFROMLBINDEX(7)).
inline Param Mp(MPARAM mp) {
    Param p;
    p.fCheck = true;
    p.value = reinterpret_cast<uintptr_t>(mp);
    return p;
}

// What a row asks beyond the message and its parameters.
enum : ULONG {
    kSent = 0x01,      // arrived through WinSendMsg (or a direct call)
    kPosted = 0x02,    // was taken out of the queue and dispatched
    kOptional = 0x04,  // may be missing from the log
    kMp1Low = 0x08,    // only the low 16 bits of mp1 are compared
};

// One expected message.
struct Row {
    ULONG msg;  // 0 closes the table
    Param mp1 = kAny;
    Param mp2 = kAny;
    ULONG fl = 0;                  // kSent, kPosted, kOptional, kMp1Low
    const char* window = nullptr;  // the name the window was given; nullptr: any window
    // Values a recorder read out of a record that mp2 points to.
    Param rec1 = kAny;
    Param rec2 = kAny;

    constexpr Row Mp1Low(USHORT us) const { return With(us, mp2, fl | kMp1Low); }
    constexpr Row Sent() const { return With(mp1, mp2, fl | kSent); }
    constexpr Row Posted() const { return With(mp1, mp2, fl | kPosted); }
    constexpr Row Optional() const { return With(mp1, mp2, fl | kOptional); }

private:
    constexpr Row With(Param p1, Param p2, ULONG f) const {
        Row r = *this;
        r.mp1 = p1;
        r.mp2 = p2;
        r.fl = f;
        return r;
    }
};

// A row for a message to a named window.
constexpr Row To(const char* window, ULONG msg) {
    Row r{msg};
    r.window = window;
    return r;
}

// One message as a recorder saw it.
struct Seen {
    HWND hwnd;
    ULONG msg;
    uintptr_t mp1;  // the whole parameters, as sent
    uintptr_t mp2;
    bool fPosted = false;
    ULONG rec1 = 0;
    ULONG rec2 = 0;
};

// A message's name (WM_CREATE, LM_INSERTITEM, BKM_TURNTOPAGE, WM_USER+2),
// or its number in hex.
std::string MessageName(ULONG msg);

class MessageLog {
public:
    // The test program's one log.
    static MessageLog& Get();

    // Tells sent from posted messages on this queue from now on: what the
    // queue hands out is posted when the recorder gets it next, in
    // dispatching it. Unwatch before the queue is destroyed.
    void Watch(HAB hab, HMQ hmq);
    void Unwatch();

    void Clear() { seen_.clear(); }
    // Adds what a window procedure got; posted if it is the message the
    // watched queue handed out last and it has not been seen yet.
    void Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rec1 = 0, ULONG rec2 = 0);
    const std::vector<Seen>& Log() const { return seen_; }
    bool Empty() const { return seen_.empty(); }
    const Seen& Last() const { return seen_.back(); }
    // Leaves out of the log what a test does not compare.
    void EraseIf(const std::function<bool(const Seen&)>& fDrop) { std::erase_if(seen_, fDrop); }

    void Name(HWND hwnd, const std::string& name) { names_[hwnd] = name; }
    void ForgetNames() { names_.clear(); }
    std::string NameOf(HWND hwnd) const;

    // Compares the log with the table named `name` (closed by a zero row).
    ::testing::AssertionResult Matches(const char* name, const Row* rows) const;

private:
    bool Fits(const Row& row, const Seen& seen) const;
    std::string Describe(const Row& row) const;
    std::string Describe(const Seen& seen) const;
    std::string Report(const char* name, const Row* rows, size_t n) const;

    std::vector<Seen> seen_;
    std::map<HWND, std::string> names_;
    HAB habWatched_ = NULLHANDLE;
    HMQ hmqWatched_ = NULLHANDLE;
};

// The test program's one log.
inline MessageLog& Log() { return MessageLog::Get(); }

}  // namespace pm::test
