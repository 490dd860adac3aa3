// The spin button (WC_SPINBUTTON) spinning a number between two limits: an
// entry field (its child, for the text, the caret and typing) and, on a
// master (SPBS_MASTER), up and down arrows at its right. The arrows and the
// Up and Down keys spin by one, wrapping from one limit to the other; a held
// arrow repeats on a timer. The value held is the last valid one; typed text
// becomes the value only when it is a number within the limits (a spin, or
// SPBM_QUERYVALUE).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../SystemClasses.h"
#include "ControlSupport.h"
#include "Notebook.h"

namespace pm::win {

namespace {

using namespace controls;

enum class Arrow { None, Up, Down };

struct SpinState {
    HWND hwndField = NULLHANDLE;  // the entry field holding the text
    USHORT cchLimit = 32;         // the field's text limit
    LONG lower = 0, upper = 0;
    LONG value = 0;            // the current, last valid value
    Arrow held = Arrow::None;  // an arrow held down with the pointer
    int repeats = 0;           // spins since the arrow went down
    bool fOverArrow = false;   // the pointer is on the held arrow
    bool fInField = false;     // a key handed to the field is being handled
};

constexpr ULONG kRepeatTimer = 1;
constexpr ULONG kFirstDelayMs = 400;
constexpr ULONG kRepeatMs = 100;
constexpr LONG kMaxArrowWidth = 16;
constexpr USHORT kFieldId = 1;

// The entry field's own procedure, under FieldProc (the same for every
// field). Kept outside the state record: the spin button's record is gone
// before its field receives WM_DESTROY.
PFNWP g_pfnField = nullptr;

SpinState& State(HWND hwnd) { return *StateOf<SpinState>(hwnd); }

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

bool IsMaster(HWND hwnd) { return (StyleOf(hwnd) & SPBS_MASTER) != 0; }

// The arrows' column at the right of a master, and the field left of it.
RECTL ArrowColumn(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    if (!IsMaster(hwnd)) return RECTL{r.xRight, r.yBottom, r.xRight, r.yTop};
    LONG cx = r.yTop - r.yBottom;
    if (cx > kMaxArrowWidth) cx = kMaxArrowWidth;
    if (cx > r.xRight - r.xLeft) cx = r.xRight - r.xLeft;
    return RECTL{r.xRight - cx, r.yBottom, r.xRight, r.yTop};
}

RECTL UpArrow(HWND hwnd) {
    RECTL c = ArrowColumn(hwnd);
    return RECTL{c.xLeft, c.yBottom + (c.yTop - c.yBottom) / 2, c.xRight, c.yTop};
}

RECTL DownArrow(HWND hwnd) {
    RECTL c = ArrowColumn(hwnd);
    return RECTL{c.xLeft, c.yBottom, c.xRight, c.yBottom + (c.yTop - c.yBottom) / 2};
}

RECTL FieldRect(HWND hwnd) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    r.xRight = ArrowColumn(hwnd).xLeft;
    return r;
}

// Where the entry field goes: inside the border.
RECTL TextRect(HWND hwnd) {
    RECTL r = FieldRect(hwnd);
    r = (StyleOf(hwnd) & SPBS_NOBORDER) ? r : Inflate(r, -2, -2);
    if (r.xRight < r.xLeft) r.xRight = r.xLeft;
    if (r.yTop < r.yBottom) r.yTop = r.yBottom;
    return r;
}

std::string Text(const SpinState& st) {
    char sz[256] = {};
    WinQueryWindowText(st.hwndField, sizeof sz, sz);
    return sz;
}

// A number as typed: blanks around it, an optional sign, digits, within 32 bits.
bool ParseNumber(const std::string& text, LONG* pv) {
    size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    bool fNeg = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) fNeg = text[i++] == '-';
    if (i == end) return false;
    int64_t v = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    v = fNeg ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    *pv = LONG(v);
    return true;
}

std::string Format(HWND hwnd, const SpinState& st, LONG v) {
    std::string digits = std::to_string(v < 0 ? -int64_t(v) : int64_t(v));
    if (StyleOf(hwnd) & SPBS_PADWITHZEROS) {
        size_t width = size_t(st.cchLimit) - (v < 0 ? 1 : 0);
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    }
    return (v < 0 ? "-" : "") + digits;
}

bool InRange(const SpinState& st, LONG v) { return v >= st.lower && v <= st.upper; }

LONG Clamp(const SpinState& st, LONG v) { return v < st.lower ? st.lower : v > st.upper ? st.upper : v; }

// The field tells the owner of every change of the text (SPBN_CHANGE).
void ShowValue(HWND hwnd, SpinState& st, LONG v) {
    st.value = v;
    std::string text = Format(hwnd, st, v);
    if (text != Text(st)) WinSetWindowText(st.hwndField, text.c_str());
}

// Typed text that is a number within the limits becomes the value.
void AdoptTypedValue(SpinState& st) {
    LONG v = 0;
    if (ParseNumber(Text(st), &v) && InRange(st, v)) st.value = v;
}

// Spins by a number of steps, round from one limit to the other.
void Spin(HWND hwnd, SpinState& st, int64_t steps) {
    AdoptTypedValue(st);
    const int64_t n = int64_t(st.upper) - st.lower + 1;
    int64_t at = (int64_t(st.value) - st.lower + steps) % n;
    if (at < 0) at += n;
    ShowValue(hwnd, st, LONG(st.lower + at));
}

void SpinByUser(HWND hwnd, SpinState& st, Arrow a) {
    int64_t steps = 1;
    // SPBS_FASTSPIN doubles the step every ten repeats, up to 16.
    if ((StyleOf(hwnd) & SPBS_FASTSPIN) && st.repeats >= 10)
        steps = int64_t(1) << (st.repeats / 10 < 4 ? st.repeats / 10 : 4);
    Spin(hwnd, st, a == Arrow::Up ? steps : -steps);
    ++st.repeats;
    NotifyOwner(hwnd, a == Arrow::Up ? SPBN_UPARROW : SPBN_DOWNARROW);
}

// SPBM_QUERYVALUE. Text that is a number within the limits is the value
// (TRUE). Otherwise the answer is FALSE and the value passed back is the
// last valid one; SPBQ_ALWAYSUPDATE then also puts the field right: a
// number out of range becomes the nearer limit, other text the last valid
// value. SPBQ_DONOTUPDATE never touches the text.
MRESULT QueryValue(HWND hwnd, SpinState& st, MPARAM mp1, MPARAM mp2) {
    const USHORT cb = SHORT1FROMMP(mp2), how = SHORT2FROMMP(mp2);
    LONG v = 0;
    const std::string text = Text(st);
    const bool fNumber = ParseNumber(text, &v);
    const bool fValid = fNumber && InRange(st, v);
    if (fValid) {
        st.value = v;
        if (how != SPBQ_DONOTUPDATE) ShowValue(hwnd, st, v);
    } else if (how == SPBQ_ALWAYSUPDATE) {
        ShowValue(hwnd, st, fNumber ? Clamp(st, v) : st.value);
    }
    if (void* p = PVOIDFROMMP(mp1)) {
        if (cb == 0) {
            *static_cast<LONG*>(p) = st.value;
        } else {
            const std::string shown = how == SPBQ_DONOTUPDATE ? text : Text(st);
            const size_t n = shown.size() < size_t(cb) - 1 ? shown.size() : size_t(cb) - 1;
            std::memcpy(p, shown.data(), n);
            static_cast<char*>(p)[n] = '\0';
        }
    }
    return MRFROMLONG(fValid ? TRUE : FALSE);
}

[[noreturn]] void NotImplemented(const char* what) {
    std::fprintf(stderr, "pm: spin button %s is not implemented\n", what);
    std::abort();
}

MRESULT SpinMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SpinState& st = State(hwnd);
    switch (msg) {
    case SPBM_SETLIMITS:
    case SPBM_OVERRIDESETLIMITS: {
        const LONG upper = LONG(LONGFROMMP(mp1)), lower = LONG(LONGFROMMP(mp2));
        if (lower > upper) return MRFROMLONG(FALSE);
        st.lower = lower;
        st.upper = upper;
        // Overriding changes the limits only; setting them brings the value inside.
        if (msg == SPBM_SETLIMITS) ShowValue(hwnd, st, Clamp(st, st.value));
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYLIMITS:
        if (auto* p = static_cast<LONG*>(PVOIDFROMMP(mp1))) *p = st.upper;
        if (auto* p = static_cast<LONG*>(PVOIDFROMMP(mp2))) *p = st.lower;
        return MRFROMLONG(TRUE);
    case SPBM_SETTEXTLIMIT: {
        const USHORT limit = SHORT1FROMMP(mp1);
        if (limit == 0) return MRFROMLONG(FALSE);
        st.cchLimit = limit;
        WinSendMsg(st.hwndField, EM_SETTEXTLIMIT, MPFROMSHORT(limit), 0);
        return MRFROMLONG(TRUE);
    }
    case SPBM_SETCURRENTVALUE: {
        const LONG v = LONG(LONGFROMMP(mp1));
        if (!InRange(st, v)) return MRFROMLONG(FALSE);
        ShowValue(hwnd, st, v);
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYVALUE: return QueryValue(hwnd, st, mp1, mp2);
    case SPBM_SPINUP: Spin(hwnd, st, int64_t(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN: Spin(hwnd, st, -int64_t(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case SPBM_SETARRAY: NotImplemented("arrays of values (SPBM_SETARRAY)");
    case SPBM_SETMASTER: NotImplemented("servants of a master (SPBM_SETMASTER)");
    default: return 0;
    }
}

MRESULT EXPENTRY FieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT Create(HWND hwnd, MPARAM mp2) {
    auto* st = new SpinState;
    WinSetWindowPtr(hwnd, kQwpControlState, st);
    const ULONG style = StyleOf(hwnd);
    ULONG flField = WS_VISIBLE | ES_AUTOSCROLL;
    if (style & SPBS_READONLY) flField |= ES_READONLY;
    if ((style & SPBS_JUSTCENTER) == SPBS_JUSTCENTER)
        flField |= ES_CENTER;
    else if (style & SPBS_JUSTRIGHT)
        flField |= ES_RIGHT;
    const RECTL r = TextRect(hwnd);
    std::string text = TextFromCreate(mp2);
    if (text.empty()) text = Format(hwnd, *st, 0);
    st->hwndField = WinCreateWindow(hwnd, WC_ENTRYFIELD, text.c_str(), flField, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                                    r.yTop - r.yBottom, hwnd, HWND_TOP, kFieldId, nullptr, nullptr);
    if (!st->hwndField) return MRFROMLONG(TRUE);  // creation fails
    PFNWP pfn = WinSubclassWindow(st->hwndField, FieldProc);
    if (!g_pfnField) g_pfnField = pfn;
    return 0;
}

void Destroy(HWND hwnd) {
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
    delete StateOf<SpinState>(hwnd);
    WinSetWindowPtr(hwnd, kQwpControlState, nullptr);
}

// The field's keys: Up and Down spin, SPBS_NUMERICONLY swallows every
// character but the digits; the rest is the entry field's.
MRESULT EXPENTRY FieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const HWND hwndSpin = WinQueryWindow(hwnd, QW_PARENT);
    SpinState* pst = StateOf<SpinState>(hwndSpin);
    if (msg == WM_CHAR && pst) {
        SpinState& st = *pst;
        const USHORT fs = CHARMSG_FS(mp1);
        const USHORT vk = (fs & KC_VIRTUALKEY) ? CHARMSG_VKEY(mp2) : 0;
        const bool fPlain = !(fs & (KC_CTRL | KC_ALT));
        if ((vk == VK_UP || vk == VK_DOWN) && fPlain) {
            if (fs & KC_KEYUP) {
                NotifyOwner(hwndSpin, SPBN_ENDSPIN);  // letting go of the key ends the spin
            } else {
                st.repeats = 0;
                SpinByUser(hwndSpin, st, vk == VK_UP ? Arrow::Up : Arrow::Down);
            }
            return MRFROMLONG(TRUE);
        }
        const bool fChar = !(fs & KC_KEYUP) && fPlain && (vk == VK_SPACE || (!vk && (fs & KC_CHAR)));
        const USHORT ch = vk == VK_SPACE ? ' ' : CHARMSG_CHR(mp2);
        if (fChar && (StyleOf(hwndSpin) & SPBS_NUMERICONLY) && (ch < '0' || ch > '9')) return MRFROMLONG(TRUE);
    }
    return g_pfnField(hwnd, msg, mp1, mp2);
}

// The field's notices become the spin button's.
MRESULT FieldNotice(HWND hwnd, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) != kFieldId) return 0;
    switch (SHORT2FROMMP(mp1)) {
    case EN_CHANGE: NotifyOwner(hwnd, SPBN_CHANGE); break;
    case EN_SETFOCUS: NotifyOwner(hwnd, SPBN_SETFOCUS); break;
    case EN_KILLFOCUS: NotifyOwner(hwnd, SPBN_KILLFOCUS); break;
    default: break;  // EN_OVERFLOW is answered FALSE: the limit stays
    }
    return 0;
}

MRESULT ButtonDown(HWND hwnd, MPARAM mp1) {
    SpinState& st = State(hwnd);
    if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
    const LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    WinSetFocus(HWND_DESKTOP, st.hwndField);
    Arrow a = Arrow::None;
    if (PointIn(UpArrow(hwnd), x, y))
        a = Arrow::Up;
    else if (PointIn(DownArrow(hwnd), x, y))
        a = Arrow::Down;
    if (a == Arrow::None) return MRFROMLONG(TRUE);
    st.held = a;
    st.fOverArrow = true;
    st.repeats = 0;
    WinSetCapture(HWND_DESKTOP, hwnd);
    Redraw(hwnd);
    SpinByUser(hwnd, st, a);
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kFirstDelayMs);
    return MRFROMLONG(TRUE);
}

MRESULT ButtonUp(HWND hwnd) {
    SpinState& st = State(hwnd);
    if (st.held == Arrow::None) return MRFROMLONG(TRUE);
    st.held = Arrow::None;
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    Redraw(hwnd);
    NotifyOwner(hwnd, SPBN_ENDSPIN);
    return MRFROMLONG(TRUE);
}

// While an arrow is held the pointer may leave it and come back.
MRESULT MouseMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SpinState& st = State(hwnd);
    if (st.held == Arrow::None) return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
    const LONG x = (SHORT)SHORT1FROMMP(mp1), y = (SHORT)SHORT2FROMMP(mp1);
    st.fOverArrow = PointIn(st.held == Arrow::Up ? UpArrow(hwnd) : DownArrow(hwnd), x, y);
    return MRFROMLONG(TRUE);
}

// A held arrow spins again while the pointer stays on it.
void Repeat(HWND hwnd) {
    SpinState& st = State(hwnd);
    if (st.held == Arrow::None) return;
    if (st.repeats == 1) WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatMs);
    if (st.fOverArrow) SpinByUser(hwnd, st, st.held);
}

void Paint(HWND hwnd) {
    RECTL rclPaint{};
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclPaint);
    if (!hps) return;
    const SpinState& st = State(hwnd);
    RECTL field = FieldRect(hwnd);
    WinFillRect(hps, &field, SYSCLR_ENTRYFIELD);
    if (!(StyleOf(hwnd) & SPBS_NOBORDER)) Draw3DBorder(hps, field, true);
    if (IsMaster(hwnd)) {
        const bool fEnabled = WinIsWindowEnabled(hwnd) != FALSE;
        PaintArrowButton(hps, UpArrow(hwnd), Side::Top, fEnabled, st.held == Arrow::Up);
        PaintArrowButton(hps, DownArrow(hwnd), Side::Bottom, fEnabled, st.held == Arrow::Down);
    }
    WinEndPaint(hps);
}

// Keys sent to the spin button are the field's; what the field does not use
// comes back here on its way to the owner.
MRESULT Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    SpinState& st = State(hwnd);
    if (st.fInField) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    st.fInField = true;
    MRESULT mr = WinSendMsg(st.hwndField, WM_CHAR, mp1, mp2);
    st.fInField = false;
    return mr;
}

void Resize(HWND hwnd) {
    const RECTL r = TextRect(hwnd);
    WinSetWindowPos(State(hwnd).hwndField, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_MOVE | SWP_SIZE);
    Redraw(hwnd);
}

}  // namespace

MRESULT EXPENTRY SpinButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= SPBM_OVERRIDESETLIMITS && msg <= SPBM_SETMASTER) return SpinMessage(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE: return Create(hwnd, mp2);
    case WM_DESTROY: Destroy(hwnd); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_CONTROL: return FieldNotice(hwnd, mp1);
    case WM_CHAR: return Char(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: return ButtonDown(hwnd, mp1);
    case WM_BUTTON1UP: return ButtonUp(hwnd);
    case WM_MOUSEMOVE: return MouseMove(hwnd, mp1, mp2);
    case WM_TIMER:
        if (LONGFROMMP(mp1) != kRepeatTimer) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        Repeat(hwnd);
        return 0;
    case WM_SETFOCUS:
        // The focus given to the spin button goes on to its field.
        if (SHORT1FROMMP(mp2)) WinSetFocus(HWND_DESKTOP, State(hwnd).hwndField);
        return 0;
    case WM_SIZE: Resize(hwnd); return 0;
    case WM_ENABLE:
        WinEnableWindow(State(hwnd).hwndField, SHORT1FROMMP(mp1));
        Redraw(hwnd);
        return 0;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS: return WinSendMsg(State(hwnd).hwndField, msg, mp1, mp2);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm::win
