// Running the driver's steps at the idle points of the message loop.
#include "driver/Driver.h"
#include "win/EndProgram.h"
#include "win/Extensions.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/Display.h"
#include "Find.h"
#include "driver/Keys.h"
#include "dos/Clock.h"
#include "dos/CodePage.h"
#include "dos/PathMap.h"
#include "dos/Settings.h"
#include "gpi/Font.h"
#include "pmwin.h"
#include "win/Events.h"
#include "win/Input.h"
#include "win/WindowTree.h"

namespace pm::driver {
namespace {

constexpr int kScriptFailure = 3;

POINTL Centre(const RECTL& r) {
    return POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
}

void PostMouse(win::InputKind kind, POINTL ptl, int button) {
    win::InputEvent ev;
    ev.kind = kind;
    ev.ptl = ptl;
    ev.button = button;
    win::PostInput(ev);
}

// Index of the message box that is up and not yet claimed, or -1.
long UnclaimedBoxUp(const std::vector<win::MessageBoxRecord>& boxes, size_t claimed) {
    for (size_t i = boxes.size(); i-- > claimed;)
        if (boxes[i].hwndBox != NULLHANDLE && boxes[i].result == 0)
            return long(i);
    return -1;
}

long LastBoxUp(const std::vector<win::MessageBoxRecord>& boxes) {
    for (size_t i = boxes.size(); i-- > 0;)
        if (boxes[i].hwndBox != NULLHANDLE && boxes[i].result == 0)
            return long(i);
    return -1;
}

bool IsMenuClass(const std::string& cls) {
    return cls == "#4";
}

std::string ItemText(HWND hwnd, ULONG msg, MPARAM mp1Index, char* buf, size_t cb) {
    buf[0] = 0;
    WinSendMsg(hwnd, msg, mp1Index, MPFROMP(buf));
    buf[cb - 1] = 0;
    return buf;
}

// A script's file: an OS/2 path ("C:\\OS2\\TAMRIND.LOG") through the drive
// mapping, anything else a host path.
bool HostPath(const std::string& path, std::string* host, std::string* error) {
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
            if (!win::QueryWindowInfo(h, &info))
                continue;
            out << std::string(size_t(depth) * 2, ' ') << "0x" << std::hex << h << std::dec << " " << info.className
                << " id " << info.id << " \"" << pm::dos::CodePageToUtf8(info.text) << "\" (" << info.rclScreen.xLeft << ","
                << info.rclScreen.yBottom << ")-(" << info.rclScreen.xRight << "," << info.rclScreen.yTop << ")"
                << (info.visible ? "" : " hidden") << (info.enabled ? "" : " disabled") << "\n";
            for (auto it = info.children.rbegin(); it != info.children.rend(); ++it)
                stack.push_back({*it, depth + 1});
        }
    }
}

}  // namespace

Driver::Driver() = default;

Driver::~Driver() {
    Uninstall();
}

void Driver::Add(Step step) {
    steps_.push_back(std::move(step));
}

void Driver::Add(const std::vector<Step>& steps) {
    steps_.insert(steps_.end(), steps.begin(), steps.end());
}

void Driver::Install() {
    if (win::QueryIdleSource() == this)
        return;
    previous_ = win::QueryIdleSource();
    win::SetIdleSource(this);
}

void Driver::Uninstall() {
    if (win::QueryIdleSource() == this)
        win::SetIdleSource(previous_);
}

void Driver::QuitProgram() {
    quitSent_ = true;
    win::CloseMainFrame();
}

void Driver::Fail(const Step& step, const std::string& message) {
    if (failed_)
        return;
    failed_ = true;
    failure_ = (step.line ? "line " + std::to_string(step.line) + ": " : std::string()) + DescribeStep(step) + ": " +
               message;
    // Told in UTF-8, as the script was written.
    if (TextsInCodePage(step))
        failure_ = pm::dos::CodePageToUtf8(failure_);
    if (onFailure_) {
        onFailure_(failure_);
    } else {
        std::fprintf(stderr, "pm: driver: %s\n", failure_.c_str());
    }
    QuitProgram();
}

bool Driver::OnIdle(int64_t msUntilTimer) {
    ++idleCount_;
    if (failed_)
        return false;
    // Work still on its way back (a picture decoding for the desktop) is
    // part of the program's reaction to the last step: the loop waits for
    // its message before the next step runs.
    if (win::HandedOffWorkPending())
        return false;
    if (next_ >= steps_.size()) {
        if (quitWhenDone_ && !quitSent_) {
            QuitProgram();
            return true;
        }
        return false;
    }
    const Step& step = steps_[next_];
    if (step.kind == StepKind::Hold) {
        // The loop may wait: whatever ends the program comes from outside.
        holding_ = true;
        return false;
    }
    if (++roundsInStep_ > idleLimit_) {
        Fail(step, "did not complete within " + std::to_string(idleLimit_) + " idle points");
        return true;
    }
    bool finished = false;
    RunStep(step, msUntilTimer, &finished);
    if (finished && !failed_) {
        ++next_;
        roundsInStep_ = 0;
        passLeft_ = -1;
        phase_ = 0;
    }
    return true;
}

bool Driver::RunStep(const Step& step, int64_t msUntilTimer, bool* finished) {
    std::string error;
    const std::vector<win::MessageBoxRecord> boxes = win::MessageBoxes();
    auto fail = [&](const std::string& m) {
        Fail(step, m);
        return false;
    };
    // Steps that act on windows must not meet a box the script did not expect.
    switch (step.kind) {
        case StepKind::Type: case StepKind::Key: case StepKind::Click: case StepKind::DoubleClick:
        case StepKind::RightClick: case StepKind::SelectItem: case StepKind::Menu: case StepKind::ExpectWindow:
        case StepKind::Quit: {
            long up = UnclaimedBoxUp(boxes, boxesSeen_);
            if (up >= 0 && phase_ == 0)
                return fail("unexpected message box \"" + boxes[size_t(up)].text + "\" (" + boxes[size_t(up)].caption + ")");
            break;
        }
        default: break;
    }
    // A single click just after another one would be a double click; let the
    // double-click time pass first, as a user's hand would.
    auto clickGap = [&](bool* waiting) {
        *waiting = false;
        const int64_t gap = WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME) + 1;
        const int64_t since = int64_t(pm::clock::TickMs()) - lastClickTick_;
        if (since >= gap || !pm::clock::IsVirtual())
            return;
        int64_t need = gap - since;
        if (msUntilTimer >= 0 && msUntilTimer < need)
            need = std::max<int64_t>(1, msUntilTimer);
        pm::clock::AdvanceVirtual(need);
        *waiting = true;
    };
    auto clickAt = [&](POINTL pt, int button, int times) {
        PostMouse(win::InputKind::MouseMove, pt, button);
        for (int i = 0; i < times; ++i) {
            PostMouse(win::InputKind::ButtonDown, pt, button);
            PostMouse(win::InputKind::ButtonUp, pt, button);
        }
        lastClickTick_ = int64_t(pm::clock::TickMs());
    };

    switch (step.kind) {
        case StepKind::Type:
            for (char c : step.a)
                for (const win::InputEvent& ev : CharEvents(static_cast<unsigned char>(c)))
                    win::PostInput(ev);
            break;
        case StepKind::Key: {
            std::vector<win::InputEvent> events;
            if (!KeyEvents(step.a, &events, &error))
                return fail(error);
            for (const win::InputEvent& ev : events)
                win::PostInput(ev);
            break;
        }
        case StepKind::Click:
        case StepKind::DoubleClick:
        case StepKind::RightClick: {
            bool waiting;
            clickGap(&waiting);
            if (waiting)
                return true;
            HWND hwnd;
            win::WindowInfo info;
            if (!FindWindowBySpec(step.a, &hwnd, &error) || !win::QueryWindowInfo(hwnd, &info))
                return fail(error);
            clickAt(Centre(info.rclScreen), step.kind == StepKind::RightClick ? 2 : 1,
                    step.kind == StepKind::DoubleClick ? 2 : 1);
            break;
        }
        case StepKind::SelectItem: {
            HWND hwnd;
            win::WindowInfo info;
            if (!FindWindowBySpec(step.a, &hwnd, &error) || !win::QueryWindowInfo(hwnd, &info))
                return fail(error);
            if (phase_ == 1) {
                LONG sel = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
                if (sel != phaseTarget_)
                    return fail("clicked item " + std::to_string(phaseTarget_) + " but item " + std::to_string(sel) +
                                " is selected");
                break;
            }
            bool waiting;
            clickGap(&waiting);
            if (waiting)
                return true;
            // Lists may hold more items than 16 bits count: counts and
            // indexes travel whole.
            const LONG count = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
            LONG index = -1;
            std::string seen;
            char buf[512];
            for (LONG i = 0; i < count && index < 0; ++i) {
                std::string t = ItemText(hwnd, LM_QUERYITEMTEXT, MPFROMLBINDEXSHORT(i, sizeof buf), buf, sizeof buf);
                if (SameText(PlainText(t), step.b))
                    index = i;
                else if (seen.size() < 200)
                    seen += (seen.empty() ? "" : ", ") + t;
            }
            if (index < 0)
                return fail("the list has no item \"" + step.b + "\" (it has " + std::to_string(count) +
                            (seen.empty() ? "" : ": " + seen) + ")");
            // Rows are the height of the list's font, from the top edge inside a one-pel border.
            const LONG cyItem = std::max<LONG>(1, pm::gpi::DefaultFontCharSize().cy);
            const LONG rows = std::max<LONG>(1, (info.rclScreen.yTop - info.rclScreen.yBottom - 2) / cyItem);
            LONG top = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, MPVOID, MPVOID)));
            if (index < top || index >= top + rows) {
                WinSendMsg(hwnd, LM_SETTOPINDEX, MPFROMLBINDEX(index), MPVOID);
                top = LONG(LONGFROMMR(WinSendMsg(hwnd, LM_QUERYTOPINDEX, MPVOID, MPVOID)));
            }
            const LONG x = info.rclScreen.xLeft + std::min<LONG>(20, (info.rclScreen.xRight - info.rclScreen.xLeft) / 3);
            const LONG y = info.rclScreen.yTop - 1 - (index - top) * cyItem - cyItem / 2;
            clickAt(POINTL{x, y}, 1, 1);
            phase_ = 1;
            phaseTarget_ = index;
            return true;
        }
        case StepKind::Menu: {
            // Pop-up menus are top-level windows; menu bars are inside frames.
            std::vector<HWND> menus;
            for (HWND top : win::TopLevelWindows()) {
                win::WindowInfo info;
                if (win::QueryWindowInfo(top, &info) && info.visible && IsMenuClass(info.className))
                    menus.push_back(top);
            }
            for (HWND top : win::TopLevelWindows())
                for (HWND d : win::Descendants(top)) {
                    win::WindowInfo info;
                    if (win::QueryWindowInfo(d, &info) && info.visible && IsMenuClass(info.className))
                        menus.push_back(d);
                }
            if (menus.empty())
                return fail("no menu is shown");
            std::string seen;
            for (HWND menu : menus) {
                const LONG count = SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)));
                for (LONG pos = 0; pos < count; ++pos) {
                    const SHORT id = SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), MPVOID)));
                    char buf[256];
                    std::string t = PlainText(ItemText(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buf), buf, sizeof buf));
                    if (!SameText(t, step.a)) {
                        if (!t.empty() && seen.size() < 200)
                            seen += (seen.empty() ? "" : ", ") + t;
                        continue;
                    }
                    RECTL r{0, 0, 0, 0};
                    if (!WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r)))
                        return fail("the menu does not answer MM_QUERYITEMRECT for item " + std::to_string(id));
                    win::WindowInfo info;
                    win::QueryWindowInfo(menu, &info);
                    POINTL c = Centre(r);
                    clickAt(POINTL{info.rclScreen.xLeft + c.x, info.rclScreen.yBottom + c.y}, 1, 1);
                    *finished = true;
                    return true;
                }
            }
            return fail("no menu item \"" + step.a + "\" is shown" + (seen.empty() ? "" : " (there are " + seen + ")"));
        }
        case StepKind::Answer: {
            if (phase_ == 1) {
                if (boxes.size() > size_t(phaseTarget_) && boxes[size_t(phaseTarget_)].result == 0)
                    return fail("the message box did not close");
                break;
            }
            long up = LastBoxUp(boxes);
            if (up < 0)
                return fail("no message box is up");
            bool waiting;
            clickGap(&waiting);
            if (waiting)
                return true;
            HWND button = NULLHANDLE;
            std::string seen;
            for (HWND d : win::Descendants(boxes[size_t(up)].hwndBox)) {
                win::WindowInfo info;
                if (!win::QueryWindowInfo(d, &info) || info.className != "#3" || !info.visible)
                    continue;
                if (SameText(PlainText(info.text), step.a)) {
                    button = d;
                    clickAt(Centre(info.rclScreen), 1, 1);
                    break;
                }
                seen += (seen.empty() ? "" : ", ") + PlainText(info.text);
            }
            if (!button)
                return fail("the message box \"" + boxes[size_t(up)].text + "\" has no button \"" + step.a + "\"" +
                            (seen.empty() ? "" : " (it has " + seen + ")"));
            boxesSeen_ = std::max(boxesSeen_, size_t(up) + 1);
            phase_ = 1;
            phaseTarget_ = up;
            return true;
        }
        case StepKind::ExpectBox: {
            for (size_t i = boxesSeen_; i < boxes.size(); ++i)
                if (boxes[i].text.find(step.a) != std::string::npos || boxes[i].caption.find(step.a) != std::string::npos) {
                    boxesSeen_ = i + 1;
                    *finished = true;
                    return true;
                }
            std::string seen;
            for (size_t i = boxesSeen_; i < boxes.size(); ++i)
                seen += (seen.empty() ? "" : "; ") + boxes[i].text;
            return fail("no message box with \"" + step.a + "\" was shown" +
                        (seen.empty() ? "" : " (shown: " + seen + ")"));
        }
        case StepKind::ExpectWindow: {
            HWND hwnd;
            if (!FindWindowBySpec(step.a, &hwnd, &error))
                return fail(error);
            break;
        }
        case StepKind::Pass: {
            if (!pm::clock::IsVirtual())
                return fail("time can pass only on the virtual clock");
            if (passLeft_ < 0)
                passLeft_ = step.ms;
            if (passLeft_ > 0) {
                // Up to the next timer at most, so that each fires at its time.
                int64_t n = passLeft_;
                if (msUntilTimer >= 0 && msUntilTimer < n)
                    n = std::max<int64_t>(1, msUntilTimer);
                pm::clock::AdvanceVirtual(n);
                passLeft_ -= n;
                --roundsInStep_;  // a long pass is not a stuck step
                return true;
            }
            break;
        }
        case StepKind::Clock: {
            const int64_t now = pm::clock::NowMs();
            if (!pm::clock::IsVirtual())
                return fail("the clock can be set only on the virtual clock");
            if (step.ms < now)
                return fail("the clock cannot be set back once the program runs");
            pm::clock::AdvanceVirtual(step.ms - now);
            break;
        }
        case StepKind::Screenshot:
            if (!display::WriteScreenshot(step.a, &error))
                return fail(error);
            break;
        case StepKind::FileExists: {
            std::string host;
            std::error_code ec;
            if (!HostPath(step.a, &host, &error))
                return fail(error);
            if (!std::filesystem::exists(host, ec))
                return fail("there is no file " + step.a);
            break;
        }
        case StepKind::FileContains: {
            std::string host;
            if (!HostPath(step.a, &host, &error))
                return fail(error);
            std::ifstream f(host, std::ios::binary);
            if (!f)
                return fail("cannot read " + step.a);
            std::stringstream ss;
            ss << f.rdbuf();
            if (ss.str().find(step.b) == std::string::npos)
                return fail(step.a + " does not contain \"" + step.b + "\"");
            break;
        }
        case StepKind::Dump: {
            std::ostringstream out;
            DumpTree(out);
            if (step.a.empty()) {
                std::fputs(out.str().c_str(), stderr);
            } else {
                std::ofstream f(step.a, std::ios::binary | std::ios::trunc);
                if (!(f << out.str()))
                    return fail("cannot write " + step.a);
            }
            break;
        }
        case StepKind::Idle:
        case StepKind::Hold:
            break;
        case StepKind::Quit:
            QuitProgram();
            break;
    }
    *finished = true;
    return true;
}

namespace {

// The window manager starts the script once the display is open.
const bool g_startRegistered = (win::SetAutomationStart(&StartScriptFromSettings), true);

}  // namespace

void StartScriptFromSettings() {
    static bool started = false;
    const std::string script = pm::dos::ScriptPath();
    if (started || script.empty())
        return;
    const char* path = script.c_str();
    started = true;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "pm: script %s cannot be read\n", path);
        _exit(kScriptFailure);
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<Step> steps;
    std::string error;
    if (!ParseScript(ss.str(), &steps, &error)) {
        std::fprintf(stderr, "pm: script %s %s\n", path, error.c_str());
        _exit(kScriptFailure);
    }
    // Scripts run on the virtual clock, from a leading clock line or now.
    if (!pm::clock::IsVirtual())
        pm::clock::UseVirtual(!steps.empty() && steps[0].kind == StepKind::Clock ? steps[0].ms : pm::clock::NowMs());
    static Driver* driver = new Driver;  // lives as long as the process
    const std::string file = path;
    driver->OnFailure([file](const std::string& message) {
        std::fprintf(stderr, "pm: script %s %s\n", file.c_str(), message.c_str());
        std::fflush(stderr);
        _exit(kScriptFailure);
    });
    driver->Add(steps);
    driver->Install();

    // A step that never reaches the next idle point, or a program that does
    // not end once the script has, fails after PM_SCRIPT_TIMEOUT seconds.
    int timeout = 60;
    if (const char* t = std::getenv("PM_SCRIPT_TIMEOUT"); t && std::atoi(t) > 0)
        timeout = std::atoi(t);
    std::thread([file, timeout] {
        uint64_t lastIdle = driver->IdleCount();
        size_t lastStep = driver->StepsRun();
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (driver->Holding()) return;  // the program runs on until it is ended from outside
            if (driver->IdleCount() != lastIdle || driver->StepsRun() != lastStep) {
                lastIdle = driver->IdleCount();
                lastStep = driver->StepsRun();
                since = std::chrono::steady_clock::now();
                continue;
            }
            if (std::chrono::steady_clock::now() - since < std::chrono::seconds(timeout))
                continue;
            if (driver->Done())
                std::fprintf(stderr, "pm: script %s: the program did not end within %d s after the script\n",
                             file.c_str(), timeout);
            else
                std::fprintf(stderr, "pm: script %s line %d: the step did not complete within %d s\n", file.c_str(),
                             driver->CurrentLine(), timeout);
            std::fflush(stderr);
            _exit(kScriptFailure);
        }
    }).detach();
}

}  // namespace pm::driver
