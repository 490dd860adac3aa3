// What the stand-alone program tests share: the stored block read back, the
// desktop setup requests the program made, the messages that reached the
// desktop window, and the settings window's controls.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "bitmaps/TestProcessor.h"
#include "wp/Lockup.h"

namespace pm::test {

#ifndef TAMRIND_STANDALONE
#error "the stand-alone program tests are built against the stand-alone library"
#endif

// One WinCreateObject call as the program made it (CreateObjectLog.cpp).
struct ObjectRequest {
    std::string className;
    std::string title;
    std::string setup;
    std::string location;
    ULONG ulFlags = 0;
    HOBJECT hobj = NULLHANDLE;  // what the shell answered
};
std::vector<ObjectRequest>& ObjectRequests();

// The test processor, with PKUNZIP2 refusing what is not a ZIP archive (no
// "PK" at its start) with status 11, as an unpacking program refuses what
// is not an archive.
inline std::string ArchiveCheckingProcessor() {
    std::string script = kProcessor;
    const std::string check =
        "if [ \"$2\" = PKUNZIP2 ]; then\n"
        "  host=$(printf '%s' \"${4#?:}\" | tr '\\\\' /)\n"
        "  [ \"$(head -c 2 \"$PM_PREFIX/drive_c$host\")\" = PK ] || exit 11\n"
        "fi\n";
    const size_t at = script.find("if [ \"$2\" = PKUNZIP2 ]; then arc=");
    script.insert(at, check);
    return script;
}

// A prefix with that command processor and a bitmap folder; the requests of
// an earlier test are forgotten.
struct StandaloneEnv : UnpackEnv {
    explicit StandaloneEnv(const std::string& configSys = kComspec, const std::string& mode = "")
        : UnpackEnv(configSys, mode) {
        for (const char* name : {"TESTCMD.EXE", "CMD.EXE"})
            pm::test::WriteFile(Drive('C') / "TOOLS" / name, ArchiveCheckingProcessor());
        ObjectRequests().clear();
    }
};

// An archive as far as the processor looks: it starts with "PK".
inline std::string FakeZip(const std::string& name) { return "PK\x03\x04" + name; }

// The block as it is stored in the program's own profile.
inline UserProfile ReadStoredBlock(PCSZ pszProfile = kProfile) {
    UserProfile block{};
    EXPECT_TRUE(ReadBlock(pszProfile, &block)) << pszProfile;
    return block;
}

// ---------------------------------------------------------------- the desktop window

// A message that reached the desktop window through its queue or a send.
struct DesktopMessage {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
    std::string target;  // the target file's bytes at that moment
};

// Records WM_COMMAND messages to the bottom-most child of HWND_DESKTOP, then
// lets the desktop's own procedure handle them.
class DesktopRecorder {
public:
    void Attach(const fs::path& target) {
        s_self = this;
        target_ = target;
        hwnd_ = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
        ASSERT_NE(hwnd_, NULLHANDLE) << "no desktop window";
        pfnOld_ = WinSubclassWindow(hwnd_, Proc);
        ASSERT_NE(pfnOld_, nullptr);
    }
    ~DesktopRecorder() {
        if (pfnOld_ && WinIsWindow(NULLHANDLE, hwnd_)) WinSubclassWindow(hwnd_, pfnOld_);
        s_self = nullptr;
    }
    const std::vector<DesktopMessage>& Commands() const { return commands_; }
    HWND Window() const { return hwnd_; }

private:
    static MRESULT EXPENTRY Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        DesktopRecorder* self = s_self;
        if (msg == WM_COMMAND)
            self->commands_.push_back(
                {msg, (ULONG)LONGFROMMP(mp1), (ULONG)LONGFROMMP(mp2), pm::test::ReadFile(self->target_)});
        return self->pfnOld_(hwnd, msg, mp1, mp2);
    }
    static inline DesktopRecorder* s_self = nullptr;
    fs::path target_;
    HWND hwnd_ = NULLHANDLE;
    PFNWP pfnOld_ = nullptr;
    std::vector<DesktopMessage> commands_;
};

// ---------------------------------------------------------------- the settings window

inline HWND SettingsFrame() { return WinWindowFromID(HWND_DESKTOP, ID_SETTINGSWND); }

// The first window of that id below hwndParent, searched depth first.
inline HWND FindDescendant(HWND hwndParent, USHORT id) {
    for (HWND hwnd = WinQueryWindow(hwndParent, QW_TOP); hwnd; hwnd = WinQueryWindow(hwnd, QW_NEXT)) {
        if (WinQueryWindowUShort(hwnd, QWS_ID) == id) return hwnd;
        if (const HWND hwndFound = FindDescendant(hwnd, id)) return hwndFound;
    }
    return NULLHANDLE;
}

// A page dialog of the settings notebook, by its template id.
inline HWND Page(USHORT idPage) {
    const HWND hwndBook = WinWindowFromID(WinWindowFromID(SettingsFrame(), FID_CLIENT), ID_NOTEBOOK);
    return hwndBook ? FindDescendant(hwndBook, idPage) : NULLHANDLE;
}

// A control of a settings page.
inline HWND PageControl(USHORT idPage, USHORT idControl) { return WinWindowFromID(Page(idPage), idControl); }

// A command to a page as its push button gives it.
inline void PageCommand(USHORT idPage, USHORT idCommand) {
    WinSendMsg(Page(idPage), WM_COMMAND, MPFROMSHORT(idCommand), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

inline std::string WindowText(HWND hwnd) {
    CHAR sz[300] = "";
    WinQueryWindowText(hwnd, sizeof sz, sz);
    return sz;
}

inline BOOL IsChecked(USHORT idPage, USHORT idControl) {
    return SHORT1FROMMR(WinSendMsg(PageControl(idPage, idControl), BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
}

// Closes the settings window as its system menu would: the page on top commits.
inline void CloseSettings() { WinSendMsg(WinWindowFromID(SettingsFrame(), FID_CLIENT), WM_CLOSE, MPVOID, MPVOID); }

}  // namespace pm::test
