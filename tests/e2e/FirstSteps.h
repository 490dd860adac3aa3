// What the program's whole-program window tests share: a child process, and
// the first steps as they look headless: a run with a script in a prefix of its own gives where the
// windows are and what the first-start dialog and the listed bitmaps look
// like, for the runs in host windows to compare with.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "display/Png.h"
#include "gpi/Surface.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "support/Windows.h"

namespace pm::test {

namespace fs = std::filesystem;
using pm::gpi::Surface;

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A child process, ended by the test: SIGTERM, and SIGKILL if it has not
// ended 10 s later (a program left in a dialog by a failed step may never
// end on SIGTERM, and the failure must end the test, not hang it).
struct Child {
    pid_t pid = -1;
    ~Child() { Stop(); }
    void Stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        if (Wait(10) == -1 && pid > 0) {
            std::fprintf(stderr, "child %d did not end on SIGTERM within 10 s: killed\n", int(pid));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    // The exit code, or -1 if it has not ended within the watchdog.
    int Wait(int seconds) {
        for (int i = 0; i < seconds * 10 && pid > 0; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }
};

// One window's rectangle from the driver's dump, in PM screen coordinates.
struct Rect {
    long xl = 0, yb = 0, xr = 0, yt = 0;
};

// "  0x10014 #7 id 402 "" (229,178)-(795,544)" lines: rectangles by id.
inline std::map<int, Rect> ReadDump(const fs::path& path) {
    std::map<int, Rect> rects;
    const std::string text = ReadFile(path);
    size_t at = 0;
    while ((at = text.find(" id ", at)) != std::string::npos) {
        at += 4;
        const int id = std::atoi(text.c_str() + at);
        const size_t open = text.find(" (", text.find('"', text.find('"', at) + 1));
        const size_t eol = text.find('\n', at);
        Rect r;
        if (open < eol && std::sscanf(text.c_str() + open, " (%ld,%ld)-(%ld,%ld)", &r.xl, &r.yb, &r.xr, &r.yt) == 4)
            rects.emplace(id, r);
    }
    return rects;
}

// The same pels (RGB) in a part of both pictures (PM rectangle).
inline int CountDiffering(const Surface& a, const Surface& b, const Rect& r) {
    int differ = 0;
    for (long y = r.yb; y < r.yt; ++y)
        for (long x = r.xl; x < r.xr; ++x)
            differ += (a.At(int(x), int(y)) & 0xFFFFFF) != (b.At(int(x), int(y)) & 0xFFFFFF);
    return differ;
}

// Where the windows are and what they look like, from a headless run of
// the same first steps in a prefix of its own (same screen, same layout):
// the first-start dialog, the main window as it opens, then with the
// system's bitmaps.
struct Layout {
    Surface dialogPicture, mainPicture, listPicture;
    std::map<int, Rect> dialog, main;
};
inline void RunHeadless(int cx, int cy, Layout* out) {
    TempPrefix layout;
    const fs::path dialogShot = layout.Root() / "dialog.png", listShot = layout.Root() / "list.png";
    const fs::path mainShot = layout.Root() / "main.png";
    const fs::path dialogDump = layout.Root() / "dialog.txt", mainDump = layout.Root() / "main.txt";
    WriteFile(layout.Root() / "layout.pms", "screenshot " + dialogShot.string() +
                                                "\n"
                                                "dump " +
                                                dialogDump.string() +
                                                "\n"
                                                "click 407/text:OK\n"
                                                "expect-window " +
                                                kMainFrame +
                                                "\n"
                                                "dump " +
                                                mainDump.string() +
                                                "\n"
                                                "screenshot " +
                                                mainShot.string() +
                                                "\n"
                                                "click " +
                                                kMainPathField +
                                                "\nkey End\nkey Shift+Home\ntype \"C:\\OS2\\BITMAP\\*.BMP\"\n"
                                                "key Enter\n"
                                                "screenshot " +
                                                listShot.string() + "\n");
    const RunOutcome run = RunBuilt({.prefix = layout.Root(),
                                     .script = layout.Root() / "layout.pms",
                                     .env = {"PM_SCREEN=" + std::to_string(cx) + "x" + std::to_string(cy)}});
    ASSERT_EQ(run.status, 0) << run.output;
    std::string error;
    ASSERT_TRUE(pm::display::ReadPng(dialogShot.string(), &out->dialogPicture, &error)) << error;
    ASSERT_TRUE(pm::display::ReadPng(mainShot.string(), &out->mainPicture, &error)) << error;
    ASSERT_TRUE(pm::display::ReadPng(listShot.string(), &out->listPicture, &error)) << error;
    out->dialog = ReadDump(dialogDump);
    out->main = ReadDump(mainDump);
    ASSERT_TRUE(out->dialog.count(407) && out->main.count(402) && out->main.count(404)) << ReadFile(mainDump);
}

}  // namespace pm::test
