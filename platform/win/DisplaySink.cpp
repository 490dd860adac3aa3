// The window manager's side of the display: the display hands the user's
// input and close requests to this sink (display/Input.h), and the hooks of
// the modules above the window manager (win/Extensions.h) are kept here.
#include "DisplaySink.h"

#include "display/Input.h"
#include "pmwin.h"
#include "win/EndProgram.h"
#include "win/Extensions.h"
#include "win/Input.h"

namespace pm::win {
namespace {

constinit StartHook g_desktopStart = nullptr;
constinit StartHook g_automationStart = nullptr;

class WindowManagerSink final : public display::Sink {
public:
    void Input(const display::InputEvent& ev) override { PostInput(ev); }
    // Closing the host window closes the program's main frame, as Ctrl+C does.
    void CloseRequested() override { CloseMainFrame(); }
    void Refused() override { WinAlarm(HWND_DESKTOP, WA_ERROR); }
    display::IdleSource* QueryIdleSource() override { return win::QueryIdleSource(); }
    void SetIdleSource(display::IdleSource* source) override { win::SetIdleSource(source); }
};

}  // namespace

void SetDesktopStart(StartHook hook) { g_desktopStart = hook; }
void SetAutomationStart(StartHook hook) { g_automationStart = hook; }

void RegisterDisplaySink() {
    static WindowManagerSink sink;
    display::SetSink(&sink);
}

void StartAutomation() {
    if (g_automationStart) g_automationStart();
}

void StartDesktop() {
    if (g_desktopStart) g_desktopStart();
}

}  // namespace pm::win
