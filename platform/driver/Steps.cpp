// The driver's steps: one handler for each thing a user does, and the table
// that names the handler of each kind of step.
#include "Steps.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/Display.h"
#include "WindowPaths.h"
#include "driver/Keys.h"
#include "dos/Clock.h"
#include "dos/CodePage.h"
#include "dos/HostFile.h"
#include "dos/PathMap.h"
#include "gpi/Font.h"
#include "pmwin.h"
#include "win/Input.h"
#include "win/WindowTree.h"

namespace pm::driver {
namespace {

// The class names of the system's menus and buttons (WC_MENU, WC_BUTTON).
constexpr const char* kMenuClass = "#4";
constexpr const char* kButtonClass = "#3";

// Halves are cut off, so edges at 10 and 31 give 20.
POINTL Centre(const RECTL& r) { return POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2}; }

void PostMouse(win::InputKind kind, POINTL ptl, int button) {
    win::InputEvent ev;
    ev.kind = kind;
    ev.ptl = ptl;
    ev.button = button;
    win::PostInput(ev);
}

void PostAll(const std::vector<win::InputEvent>& events) {
    for (const win::InputEvent& ev : events) win::PostInput(ev);
}

// Index of the last message box that is up from the first one on, or -1.
long BoxUpFrom(const std::vector<win::MessageBoxRecord>& boxes, size_t first) {
    // The index is tested before it is lowered, so the walk goes from the newest box down to first
    // and ends cleanly when first is 0: with three boxes and first 1 it looks at 2, then 1. A box
    // is up while it has a window and its result is still 0.
    for (size_t i = boxes.size(); i-- > first;)
        if (boxes[i].hwndBox != NULLHANDLE && boxes[i].result == 0) return long(i);
    return -1;
}

std::string ItemText(HWND hwnd, ULONG msg, MPARAM mp1Index, char* buf, size_t cb) {
    // Emptied first so that a window that writes nothing gives "". The last byte is set afterwards
    // to end a text that fills the buffer. The size packed into mp1Index must be the same as cb.
    buf[0] = 0;
    WinSendMsg(hwnd, msg, mp1Index, MPFROMP(buf));
    buf[cb - 1] = 0;
    return buf;
}

// Adds a text to a list of what was there instead, for a failure to tell;
// the list stops growing at some 200 characters.
void AddSeen(std::string* seen, const std::string& text, const char* separator = ", ") {
    // The length is tested before adding, so a list of 195 characters still takes one more text
    // whole.
    if (seen->size() < 200) *seen += (seen->empty() ? "" : separator) + text;
}

// The opening bracket comes with before and is closed here; with nothing seen the whole remark
// drops out of the message.
std::string Listed(const char* before, const std::string& seen) { return seen.empty() ? "" : before + seen + ")"; }

// A script's file: an OS/2 path ("C:\\OS2\\SYSTEM.LOG") through the drive
// mapping, anything else a host path.
bool HostPath(const std::string& path, std::string* host, std::string* error) {
    // A letter and a colon are enough to make it an OS/2 path. The cast is needed because isalpha
    // is undefined for negative char values.
    const bool os2 = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    if (!os2) {
        *host = path;
        return true;
    }
    std::filesystem::path mapped;
    if (pm::dos::MapToHost(path, mapped) != 0) {
        *error = path + " is not a path of this system";
        return false;
    }
    *host = mapped.string();
    return true;
}

void DumpTree(std::ostream& out) {
    std::vector<HWND> tops = win::TopLevelWindows();
    for (HWND top : tops) {
        std::vector<std::pair<HWND, int>> stack{{top, 0}};
        while (!stack.empty()) {
            auto [h, depth] = stack.back();
            stack.pop_back();
            win::WindowInfo info;
            // A window that cannot be queried is left out together with everything below it, as
            // its children are not known.
            if (!win::QueryWindowInfo(h, &info)) continue;
            out << std::string(size_t(depth) * 2, ' ') << "0x" << std::hex << h << std::dec << " " << info.className
                << " id " << info.id << " \"" << pm::dos::CodePageToUtf8(info.text) << "\" (" << info.rclScreen.xLeft
                << "," << info.rclScreen.yBottom << ")-(" << info.rclScreen.xRight << "," << info.rclScreen.yTop << ")"
                << (info.visible ? "" : " hidden") << (info.enabled ? "" : " disabled") << "\n";
            // Pushed last to first: the stack gives back the newest entry, so the first child is
            // printed next, followed by its own children before its siblings.
            for (auto it = info.children.rbegin(); it != info.children.rend(); ++it) stack.push_back({*it, depth + 1});
        }
    }
}

// A single click just after another one would be a double click: lets the
// double-click time pass first, as a user's hand would. Whether it did, so
// that the step comes again.
bool WaitForClickGap(StepContext& ctx) {
    // One more than the double-click time, so that a click exactly at the limit is not taken as
    // the second of a pair. With a time of 500 and a click at tick 1000, the next may come at
    // 1501.
    const int64_t gap = WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME) + 1;
    const int64_t since = int64_t(pm::clock::TickMs()) - ctx.progress.lastClickTick;
    // On a real clock there is no waiting: the click goes out at once.
    if (since >= gap || !pm::clock::IsVirtual()) return false;
    int64_t need = gap - since;
    // Goes no further than the next timer, so that the program can handle it before more time
    // passes. With 401 ms needed and a timer due in 50, the clock moves 50 and the step comes
    // again to do the rest. At least 1 ms passes even when a timer is due now, or the step would
    // make no headway.
    if (ctx.msUntilTimer >= 0 && ctx.msUntilTimer < need) need = std::max<int64_t>(1, ctx.msUntilTimer);
    pm::clock::AdvanceVirtual(need);
    return true;
}

void ClickAt(StepContext& ctx, POINTL pt, int button, int times) {
    // The pointer is moved first, so that the press finds it already over the target. A double
    // click is two full press and release pairs posted without time passing between them on the
    // virtual clock.
    PostMouse(win::InputKind::MouseMove, pt, button);
    for (int i = 0; i < times; ++i) {
        PostMouse(win::InputKind::ButtonDown, pt, button);
        PostMouse(win::InputKind::ButtonUp, pt, button);
    }
    // Each click posted through here is noted, menu choices included; the next WaitForClickGap
    // measures from this tick.
    ctx.progress.lastClickTick = int64_t(pm::clock::TickMs());
}

// A step that has acted checks its effect at the next idle point.
StepResult CheckAtNextIdle(StepContext& ctx, int64_t target) {
    // The handler runs again from its top and must test the phase before it acts, or it would
    // click a second time. The target tells that second run which item or box to look at. NextStep
    // sets the phase back to 0 for the step that follows.
    ctx.progress.phase = 1;
    ctx.progress.phaseTarget = target;
    return StepResult::Again;
}

bool FindShownWindow(StepContext& ctx, HWND* hwnd, win::WindowInfo* info) {
    return FindWindowBySpec(ctx.step.a, hwnd, &ctx.failure) && win::QueryWindowInfo(*hwnd, info);
}

StepResult TypeText(StepContext& ctx) {
    // The text goes out byte by byte; the cast keeps codes above 127 from turning negative.
    for (char c : ctx.step.a) PostAll(CharEvents(static_cast<unsigned char>(c)));
    return StepResult::Finished;
}

StepResult PressKey(StepContext& ctx) {
    std::vector<win::InputEvent> events;
    // The events are collected before the first is posted, so an unknown key name fails without
    // leaving a modifier pressed.
    if (!KeyEvents(ctx.step.a, &events, &ctx.failure)) return StepResult::Failed;
    PostAll(events);
    return StepResult::Finished;
}

// Click, DoubleClick and RightClick: at the window's centre.
StepResult ClickWindow(StepContext& ctx) {
    // Comes before the window is looked up: letting time pass may run timers that move or close
    // windows, so the place to click is found only in the run that clicks.
    if (WaitForClickGap(ctx)) return StepResult::Again;
    HWND hwnd;
    win::WindowInfo info;
    if (!FindShownWindow(ctx, &hwnd, &info)) return StepResult::Failed;
    const StepKind kind = ctx.step.kind;
    ClickAt(ctx, Centre(info.rclScreen), kind == StepKind::RightClick ? 2 : 1, kind == StepKind::DoubleClick ? 2 : 1);
    return StepResult::Finished;
}

// The index of the list's item that reads as the text, or -1 with what the
// list holds instead. Lists may hold more items than 16 bits count: counts
// and indexes travel whole.
LONG FindListItem(HWND hwnd, const std::string& text, std::string* failure) {
    const LONG count = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    std::string seen;
    char buf[512];
    for (LONG i = 0; i < count; ++i) {
        std::string t = ItemText(hwnd, LM_QUERYITEMTEXT, MPFROMLBINDEXSHORT(i, sizeof buf), buf, sizeof buf);
        // Only the item's text is stripped of tildes and tab text, so the script gives it as the
        // user reads it. Of several equal items the first is taken.
        if (SameText(PlainText(t), text)) return i;
        AddSeen(&seen, t);
    }
    *failure = "the list has no item \"" + text + "\" (it has " + std::to_string(count) +
               (seen.empty() ? "" : ": " + seen) + ")";
    return -1;
}

// Where the item's row is, once it is scrolled into view. Rows are the
// height of the list's font, from the top edge inside a one-pel border.
POINTL ListRow(HWND hwnd, const RECTL& rcl, LONG index) {
    // At least 1, as the height is divided by it below.
    const LONG cyItem = std::max<LONG>(1, pm::gpi::DefaultFontCharSize().cy);
    // Only whole rows count, without the two border pels: a list 102 pels high with rows of 16
    // shows 100 / 16 = 6.
    const LONG rows = std::max<LONG>(1, (rcl.yTop - rcl.yBottom - 2) / cyItem);
    LONG top = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, MPVOID, MPVOID)));
    // With 4 as the top item and 6 rows, items 4 to 9 are in view and item 10 makes the list
    // scroll.
    if (index < top || index >= top + rows) {
        WinSendMsg(hwnd, LM_SETTOPINDEX, MPFROMLBINDEX(index), MPVOID);
        // Asked again rather than taken to be index, since a list may stop at an earlier top item
        // when it nears its end.
        top = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, MPVOID, MPVOID)));
    }
    // 20 pels in from the left edge, or a third of the width in a list narrower than 60.
    const LONG x = rcl.xLeft + std::min<LONG>(20, (rcl.xRight - rcl.xLeft) / 3);
    // Coordinates grow upwards, so rows are counted down from the top edge, and half a row more
    // gives the middle. With yTop 300, rows of 16 and the third row in view: 300 - 1 - 32 - 8 =
    // 259.
    const LONG y = rcl.yTop - 1 - (index - top) * cyItem - cyItem / 2;
    return POINTL{x, y};
}

StepResult SelectListItem(StepContext& ctx) {
    HWND hwnd;
    win::WindowInfo info;
    if (!FindShownWindow(ctx, &hwnd, &info)) return StepResult::Failed;
    // The second run, after the program has handled the click. The list has been looked up afresh
    // above, so it must still be shown for the check to pass.
    if (ctx.progress.phase == 1) {
        const int64_t clicked = ctx.progress.phaseTarget;
        LONG sel = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
        if (sel != clicked)
            return ctx.Fail("clicked item " + std::to_string(clicked) + " but item " + std::to_string(sel) +
                            " is selected");
        return StepResult::Finished;
    }
    if (WaitForClickGap(ctx)) return StepResult::Again;
    const LONG index = FindListItem(hwnd, ctx.step.b, &ctx.failure);
    if (index < 0) return StepResult::Failed;
    // The row is worked out only now because ListRow may scroll the list; the index goes along as
    // the target to compare with the selection.
    ClickAt(ctx, ListRow(hwnd, info.rclScreen, index), 1, 1);
    return CheckAtNextIdle(ctx, index);
}

// The menus shown: pop-up menus are top-level windows, menu bars are inside
// frames.
std::vector<HWND> ShownMenus() {
    auto isShownMenu = [](HWND hwnd) {
        win::WindowInfo info;
        return win::QueryWindowInfo(hwnd, &info) && info.visible && info.className == kMenuClass;
    };
    std::vector<HWND> menus;
    // Pop-ups are collected before menu bars, so an item of an open pop-up wins over one of the
    // same text in a bar.
    for (HWND top : win::TopLevelWindows())
        if (isShownMenu(top)) menus.push_back(top);
    for (HWND top : win::TopLevelWindows())
        for (HWND d : win::Descendants(top))
            if (isShownMenu(d)) menus.push_back(d);
    return menus;
}

StepResult ChooseMenuItem(StepContext& ctx) {
    const std::vector<HWND> menus = ShownMenus();
    if (menus.empty()) return ctx.Fail("no menu is shown");
    std::string seen;
    for (HWND menu : menus) {
        // The count is the signed low half of the answer; zero or a negative answer leaves the
        // menu without items to try.
        const LONG count = SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (LONG pos = 0; pos < count; ++pos) {
            // Texts and rectangles are asked for by item id, so each position is turned into its
            // id first.
            const SHORT id = SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), MPVOID)));
            char buf[256];
            std::string t = PlainText(ItemText(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buf), buf, sizeof buf));
            if (!SameText(t, ctx.step.a)) {
                if (!t.empty()) AddSeen(&seen, t);
                continue;
            }
            RECTL r{0, 0, 0, 0};
            // FALSE keeps the query to this menu's own items, without its submenus.
            if (!WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r)))
                return ctx.Fail("the menu does not answer MM_QUERYITEMRECT for item " + std::to_string(id));
            win::WindowInfo info;
            win::QueryWindowInfo(menu, &info);
            const POINTL c = Centre(r);
            // The item's rectangle is relative to the menu window, the mouse works in screen
            // coordinates. For a menu at (100,50) and an item centred at (40,50), the click goes
            // to (140,100).
            ClickAt(ctx, POINTL{info.rclScreen.xLeft + c.x, info.rclScreen.yBottom + c.y}, 1, 1);
            return StepResult::Finished;
        }
    }
    return ctx.Fail("no menu item \"" + ctx.step.a + "\" is shown" + Listed(" (there are ", seen));
}

StepResult AnswerBox(StepContext& ctx) {
    const std::vector<win::MessageBoxRecord>& boxes = ctx.boxes;
    if (ctx.progress.phase == 1) {
        const size_t answered = size_t(ctx.progress.phaseTarget);
        // Looks at the very box that was clicked, by its index, so that another box opened by the
        // answer does not count as a failure to close.
        if (boxes.size() > answered && boxes[answered].result == 0) return ctx.Fail("the message box did not close");
        return StepResult::Finished;
    }
    // Searches from the first box, not from boxesSeen: a box that ExpectBox has already claimed
    // still has to be answered.
    const long up = BoxUpFrom(boxes, 0);
    if (up < 0) return ctx.Fail("no message box is up");
    if (WaitForClickGap(ctx)) return StepResult::Again;
    const win::MessageBoxRecord& box = boxes[size_t(up)];
    std::string seen;
    for (HWND d : win::Descendants(box.hwndBox)) {
        win::WindowInfo info;
        if (!win::QueryWindowInfo(d, &info) || info.className != kButtonClass || !info.visible) continue;
        if (SameText(PlainText(info.text), ctx.step.a)) {
            ClickAt(ctx, Centre(info.rclScreen), 1, 1);
            // Answering claims the box and all before it. The larger value is kept so that
            // answering an older box under a claimed one does not give up claims: with 3 claimed,
            // answering box 1 leaves 3.
            ctx.progress.boxesSeen = std::max(ctx.progress.boxesSeen, size_t(up) + 1);
            return CheckAtNextIdle(ctx, up);
        }
        seen += (seen.empty() ? "" : ", ") + PlainText(info.text);
    }
    return ctx.Fail("the message box \"" + box.text + "\" has no button \"" + ctx.step.a + "\"" +
                    Listed(" (it has ", seen));
}

StepResult ExpectBox(StepContext& ctx) {
    const std::vector<win::MessageBoxRecord>& boxes = ctx.boxes;
    // A box need not be up any more to count, only unclaimed. The text is searched for as it
    // stands, case included, in both the message and the caption.
    for (size_t i = ctx.progress.boxesSeen; i < boxes.size(); ++i)
        if (boxes[i].text.find(ctx.step.a) != std::string::npos ||
            boxes[i].caption.find(ctx.step.a) != std::string::npos) {
            // Boxes passed over on the way are claimed too: a match at index 2 sets this to 3, and
            // later steps no longer see boxes 0 and 1.
            ctx.progress.boxesSeen = i + 1;
            return StepResult::Finished;
        }
    std::string seen;
    for (size_t i = ctx.progress.boxesSeen; i < boxes.size(); ++i) seen += (seen.empty() ? "" : "; ") + boxes[i].text;
    return ctx.Fail("no message box with \"" + ctx.step.a + "\" was shown" + Listed(" (shown: ", seen));
}

StepResult ExpectWindow(StepContext& ctx) {
    HWND hwnd;
    return FindWindowBySpec(ctx.step.a, &hwnd, &ctx.failure) ? StepResult::Finished : StepResult::Failed;
}

StepResult LetTimePass(StepContext& ctx) {
    if (!pm::clock::IsVirtual()) return ctx.Fail("time can pass only on the virtual clock");
    int64_t& left = ctx.progress.passLeft;
    // Negative means the step has not started; the full time is taken once and counted down over
    // the runs that follow.
    if (left < 0) left = ctx.step.ms;
    if (left <= 0) return StepResult::Finished;
    // Up to the next timer at most, so that each fires at its time.
    int64_t n = left;
    // With 1000 ms left and a timer due in 300, this run passes 300 and leaves 700. A timer due
    // now still costs 1 ms, so that the countdown goes on.
    if (ctx.msUntilTimer >= 0 && ctx.msUntilTimer < n) n = std::max<int64_t>(1, ctx.msUntilTimer);
    pm::clock::AdvanceVirtual(n);
    left -= n;
    --ctx.progress.rounds;  // a long pass is not a stuck step
    return StepResult::Again;
}

StepResult SetClock(StepContext& ctx) {
    const int64_t now = pm::clock::NowMs();
    if (!pm::clock::IsVirtual()) return ctx.Fail("the clock can be set only on the virtual clock");
    if (ctx.step.ms < now) return ctx.Fail("the clock cannot be set back once the program runs");
    // One jump to the new time, without the stops at timers that LetTimePass makes. Setting the
    // time it already is passes 0 ms.
    pm::clock::AdvanceVirtual(ctx.step.ms - now);
    return StepResult::Finished;
}

StepResult TakeScreenshot(StepContext& ctx) {
    return display::WriteScreenshot(ctx.step.a, &ctx.failure) ? StepResult::Finished : StepResult::Failed;
}

StepResult CheckFileExists(StepContext& ctx) {
    std::string host;
    std::error_code ec;
    if (!HostPath(ctx.step.a, &host, &ctx.failure)) return StepResult::Failed;
    // With the error code given, exists answers false instead of throwing, so a path that cannot
    // be looked at is told as a missing file.
    if (!std::filesystem::exists(host, ec)) return ctx.Fail("there is no file " + ctx.step.a);
    return StepResult::Finished;
}

StepResult CheckFileContains(StepContext& ctx) {
    std::string host;
    if (!HostPath(ctx.step.a, &host, &ctx.failure)) return StepResult::Failed;
    std::string text, why;
    if (!pm::dos::ReadRegularFile(host, text, &why)) return ctx.Fail("cannot read " + ctx.step.a + ": " + why);
    // A plain search over bytes: case and line ends must agree with the file.
    if (text.find(ctx.step.b) == std::string::npos)
        return ctx.Fail(ctx.step.a + " does not contain \"" + ctx.step.b + "\"");
    return StepResult::Finished;
}

StepResult DumpWindows(StepContext& ctx) {
    std::ostringstream out;
    DumpTree(out);
    if (ctx.step.a.empty()) {
        std::fputs(out.str().c_str(), stderr);
        return StepResult::Finished;
    }
    std::ofstream f(ctx.step.a, std::ios::binary | std::ios::trunc);
    // Covers a failed open as well, since writing to a stream that did not open fails too.
    if (!(f << out.str())) return ctx.Fail("cannot write " + ctx.step.a);
    return StepResult::Finished;
}

// Idle and Hold: the idle point itself is the step (a Hold stops the driver
// before it runs).
StepResult WaitIdle(StepContext&) { return StepResult::Finished; }

StepResult EndProgram(StepContext& ctx) {
    // Only a request, left in the context for the driver to act on.
    ctx.quit = true;
    return StepResult::Finished;
}

// In the order of StepKind, so that a kind is its row's index.
constexpr StepHandler kStepHandlers[] = {
    {StepKind::Type, TypeText, true},
    {StepKind::Key, PressKey, true},
    {StepKind::Click, ClickWindow, true},
    {StepKind::DoubleClick, ClickWindow, true},
    {StepKind::RightClick, ClickWindow, true},
    {StepKind::SelectItem, SelectListItem, true},
    {StepKind::Menu, ChooseMenuItem, true},
    {StepKind::Answer, AnswerBox, false},
    {StepKind::ExpectBox, ExpectBox, false},
    {StepKind::ExpectWindow, ExpectWindow, true},
    {StepKind::Pass, LetTimePass, false},
    {StepKind::Clock, SetClock, false},
    {StepKind::Screenshot, TakeScreenshot, false},
    {StepKind::FileExists, CheckFileExists, false},
    {StepKind::FileContains, CheckFileContains, false},
    {StepKind::Dump, DumpWindows, false},
    {StepKind::Idle, WaitIdle, false},
    {StepKind::Quit, EndProgram, true},
    {StepKind::Hold, WaitIdle, false},
};

// Evaluated while compiling, so a row out of place stops the build rather than running the wrong
// handler.
constexpr bool InKindOrder() {
    for (size_t i = 0; i < std::size(kStepHandlers); ++i)
        if (size_t(kStepHandlers[i].kind) != i) return false;
    return true;
}
static_assert(InKindOrder(), "the step handlers are not in the order of StepKind");
// The order check alone would accept a table that ends too early. This one ties its length to
// Hold, which therefore has to stay the last kind; a new kind goes before it, with its row at the
// same place.
static_assert(size_t(StepKind::Hold) + 1 == std::size(kStepHandlers), "a kind of step has no handler");

}  // namespace

const StepHandler* FindStepHandler(StepKind kind) {
    const size_t i = size_t(kind);
    // The kind is used as the index directly, which the two assertions above make valid.
    return i < std::size(kStepHandlers) ? &kStepHandlers[i] : nullptr;
}

std::string UnexpectedBox(const StepContext& ctx) {
    // A step that has acted may meet the box it opened itself.
    if (ctx.progress.phase != 0) return {};
    // Claimed boxes are passed over even while they are still up. A box that has closed unclaimed
    // is not told here, but ExpectBox can still find it.
    const long up = BoxUpFrom(ctx.boxes, ctx.progress.boxesSeen);
    if (up < 0) return {};
    const win::MessageBoxRecord& box = ctx.boxes[size_t(up)];
    return "unexpected message box \"" + box.text + "\" (" + box.caption + ")";
}

}  // namespace pm::driver
