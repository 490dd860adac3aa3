// What the bitmap benchmarks share: a system prefix in a temporary folder,
// Presentation Manager on the headless display, and a client window laid out
// as the main window's (path field, bitmap list, the state record in its
// window word), on which the bitmap operations run as they do in the program.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/Settings.h"
#include "tamrind.h"

namespace bitmapbench {

namespace fs = std::filesystem;

struct Session {
    fs::path root;
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND hwndClient = NULLHANDLE;
    AppState state{};

    Session() {
        std::string pattern = (fs::temp_directory_path() / "tamrind-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        pm::dos::SetPrefixForTesting(root);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Bench Client", WinDefWindowProc, 0, sizeof(void*));
        hwndClient = WinCreateWindow(HWND_DESKTOP, "Bench Client", "", 0, 0, 0, 400, 300, NULLHANDLE, HWND_TOP, 1,
                                     nullptr, nullptr);
        WinSetWindowPtr(hwndClient, QWL_USER, &state);
        WinCreateWindow(hwndClient, WC_ENTRYFIELD, "", 0, 0, 0, 300, 24, hwndClient, HWND_TOP, ID_PATHFIELD, nullptr,
                        nullptr);
        WinSendMsg(WinWindowFromID(hwndClient, ID_PATHFIELD), EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH_TAMRIND), MPVOID);
        WinCreateWindow(hwndClient, WC_LISTBOX, "", 0, 0, 0, 300, 200, hwndClient, HWND_TOP, ID_LISTBOX, nullptr,
                        nullptr);
        state.hwndClient = hwndClient;
    }
    ~Session() {
        WinDestroyWindow(hwndClient);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        pm::dos::SetPrefixForTesting({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path DriveC() const { return root / "drive_c"; }
    void SetSpec(const std::string& spec) { WinSetWindowText(WinWindowFromID(hwndClient, ID_PATHFIELD), spec.c_str()); }
};

// A host command run through the shell, as the comparison the figures are given against.
inline bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

inline long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

}  // namespace bitmapbench
