#include "win/HelpLink.h"

#include <map>
#include <mutex>

namespace pm::win {
namespace {

std::mutex g_helpLock;
std::map<HWND, HWND> g_help;

}  // namespace

void SetFrameHelpInstance(HWND hwndFrame, HWND hwndHelp) {
    std::lock_guard lock(g_helpLock);
    if (hwndHelp)
        g_help[hwndFrame] = hwndHelp;
    else
        g_help.erase(hwndFrame);
}

HWND QueryFrameHelpInstance(HWND hwndFrame) {
    std::lock_guard lock(g_helpLock);
    auto it = g_help.find(hwndFrame);
    if (it == g_help.end()) return NULLHANDLE;
    // A frame handle reused after its window died is not the old frame.
    if (!WinIsWindow(NULLHANDLE, hwndFrame)) {
        g_help.erase(it);
        return NULLHANDLE;
    }
    return it->second;
}

}  // namespace pm::win
