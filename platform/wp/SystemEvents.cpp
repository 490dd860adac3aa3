/*
 * Moves records between the prefix's rendezvous and this process's windows. Handlers registered by
 * StartSystemEvents post a heap copy of the record to the desktop window, where HandleSystemEvent
 * takes ownership, acts on that window's thread and then answers or closes the descriptor; the
 * switch-list query is instead answered inside its handler. Outgoing calls either broadcast
 * without reading an answer, or ask and turn the reply into a result. The descriptor travels with
 * the record, so the step that ends the record's path must finish the descriptor too.
 */
#include "SystemEvents.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "dos/SystemBus.h"
#include "win/PrivateMessages.h"
#include "win/SwitchList.h"
#include "Background.h"
#include "Desktop.h"
#include "Lockup.h"
#include "WindowList.h"

namespace pm::wp {
namespace {

using dos::BusRecord;

// Hands a record over to the desktop window's thread; a record that cannot
// be handed over is answered (when it asks for an answer) and dropped.
void Forward(ULONG msg, const BusRecord& record, int fd) {
    const HWND hwnd = DesktopWindow();
    // The post returns before the record is used, so the message needs a copy of its own.
    // Ownership is given up only after a successful post; otherwise the unique_ptr frees the copy
    // on the way out.
    auto copy = std::make_unique<BusRecord>(record);
    if (hwnd && WinPostMsg(hwnd, msg, MPFROMP(copy.get()), MPFROMLONG(fd))) {
        copy.release();
        return;
    }
    if (msg == win::kMsgSystemProgram)
        dos::ReplyOnBus(fd, dos::BusReply{0, dos::kBusNoTarget, 0});
    else
        ::close(fd);
}

void OnLockup(const BusRecord& r, int fd) { Forward(win::kMsgSystemLockup, r, fd); }
void OnUnlock(const BusRecord& r, int fd) { Forward(win::kMsgSystemUnlock, r, fd); }
void OnBackground(const BusRecord& r, int fd) { Forward(win::kMsgSystemBackground, r, fd); }
void OnProgram(const BusRecord& r, int fd) { Forward(win::kMsgSystemProgram, r, fd); }
void OnSwitchTo(const BusRecord& r, int fd) { Forward(win::kMsgSystemSwitchTo, r, fd); }

// One entry of a switch-list answer.
struct WireEntry {
    // Entries travel as raw bytes of fixed size, so both ends must agree on this layout; with
    // OS/2's MAXNAMEL of 60 an entry takes 4 + 64 = 68 bytes.
    uint32_t hsw = 0;
    char title[MAXNAMEL + 4] = {};
};

// Answered on the rendezvous thread: the switch list is the window
// manager's, kept under its own lock, so two processes showing their Window
// Lists at once never wait for each other's message loops.
void OnSwitchList(const BusRecord&, int fd) {
    std::string payload;
    for (const win::SwitchEntry& e : win::SwitchEntries()) {
        if (e.control.uchVisibility == SWL_INVISIBLE || !WinIsWindow(NULLHANDLE, e.control.hwnd)) continue;
        WireEntry w;
        w.hsw = uint32_t(e.hsw);
        std::memcpy(w.title, e.control.szSwtitle, sizeof w.title);
        w.title[sizeof w.title - 1] = 0;
        // Stops before an entry that would not fit whole, so the reader never meets a cut-off one;
        // the entries from there on are left out.
        if (payload.size() + sizeof w > dos::kBusMaxPayload) break;
        payload.append(reinterpret_cast<const char*>(&w), sizeof w);
    }
    dos::ReplyOnBusWith(fd, payload);
}

void Announce(dos::BusKind kind, const std::string& text = std::string()) {
    BusRecord record;
    record.kind = kind;
    dos::SetBusText(record.text, sizeof record.text, text);
    dos::BroadcastOnBus(record);
}

// The client of the frame of the switch entry titled title (letter case
// does not count), or NULLHANDLE.
HWND ProgramClient(const char* title) {
    for (const win::SwitchEntry& e : win::SwitchEntries()) {
        // A matching title with a dead window or no client does not end the search, so a later
        // entry of the same title can still be found.
        if (strcasecmp(e.control.szSwtitle, title) != 0 || !WinIsWindow(NULLHANDLE, e.control.hwnd)) continue;
        if (HWND hwndClient = WinWindowFromID(e.control.hwnd, FID_CLIENT)) return hwndClient;
    }
    return NULLHANDLE;
}

// mp1 and mp2 cross as plain numbers, so a pointer of the asking process means nothing here; text
// has to travel inside the record.
void DeliverToProgram(const BusRecord& r, int fd) {
    const HWND hwndClient = ProgramClient(r.title);
    if (!hwndClient) {
        dos::ReplyOnBus(fd, dos::BusReply{0, dos::kBusNoTarget, 0});
        return;
    }
    const MPARAM mp1 = MPARAM(uintptr_t(r.mp1));
    // A send holds this thread until the client's window procedure returns, and its result goes
    // into the reply. An empty text counts as none, and mp2 is passed instead.
    if (r.flags & dos::kBusSend) {
        // The text is the second parameter of a sent message; it lives until the send returns.
        const MPARAM mp2 = r.text[0] ? MPFROMP(r.text) : MPARAM(uintptr_t(r.mp2));
        const MRESULT mr = WinSendMsg(hwndClient, r.msg, mp1, mp2);
        dos::ReplyOnBus(fd, dos::BusReply{0, dos::kBusDone, uint64_t(uintptr_t(mr))});
        return;
    }
    // For a post, kBusDone means only that the message was queued; the result is 0.
    const bool posted = WinPostMsg(hwndClient, r.msg, mp1, MPARAM(uintptr_t(r.mp2)));
    dos::ReplyOnBus(fd, dos::BusReply{0, posted ? dos::kBusDone : dos::kBusFailed, 0});
}

void ShowAnnouncedBackground(HWND hwndDesktop, const std::string& kept) {
    DesktopObject object = QueryDesktopObject();
    // Keeps what stands before the first comma: "A.BMP,X" gives "A.BMP". Without a comma, find
    // returns npos and the whole value stays.
    object.background = kept.substr(0, kept.find(','));
    SetDesktopObject(object, false);
    if (object.background.empty()) {
        ClearBackground();
        WinInvalidateRect(hwndDesktop, nullptr, FALSE);
    } else {
        WinPostMsg(hwndDesktop, kMsgLoadBackground, MPVOID, MPVOID);
    }
}

}  // namespace

std::vector<SystemSwitchEntry> OtherProcessesSwitchEntries() {
    std::vector<SystemSwitchEntry> entries;
    BusRecord record;
    record.kind = dos::kBusSwitchList;
    dos::GatherOnBus(record, [&](pid_t pid, std::string_view payload) {
        // Walks whole entries only: at 68 bytes each, a payload of 140 gives two and the last 4
        // bytes are ignored. The copy avoids relying on the payload's alignment.
        for (size_t at = 0; at + sizeof(WireEntry) <= payload.size(); at += sizeof(WireEntry)) {
            WireEntry w;
            std::memcpy(&w, payload.data() + at, sizeof w);
            w.title[sizeof w.title - 1] = 0;
            entries.push_back(SystemSwitchEntry{pid, HSWITCH(w.hsw), w.title});
        }
    });
    return entries;
}

bool SwitchToOtherProcessEntry(pid_t pid, HSWITCH hsw) {
    BusRecord record;
    record.kind = dos::kBusSwitchTo;
    record.mp1 = uint64_t(hsw);
    dos::BusReply reply;
    return dos::AskProcessOnBus(pid, record, &reply) && reply.status == dos::kBusDone;
}

// The handlers are set before the listener starts, so that the first record to arrive already
// finds its handler.
void StartSystemEvents() {
    dos::SetBusHandler(dos::kBusLockup, OnLockup);
    dos::SetBusHandler(dos::kBusUnlock, OnUnlock);
    dos::SetBusHandler(dos::kBusBackground, OnBackground);
    dos::SetBusHandler(dos::kBusProgram, OnProgram);
    dos::SetBusHandler(dos::kBusSwitchList, OnSwitchList);
    dos::SetBusHandler(dos::kBusSwitchTo, OnSwitchTo);
    dos::StartBusListener();
}

void AnnounceLockup() { Announce(dos::kBusLockup); }
void AnnounceUnlock() { Announce(dos::kBusUnlock); }
// No background is sent as an empty text, which ShowAnnouncedBackground takes as the order to
// clear it.
void AnnounceBackground(const std::optional<std::string>& kept) { Announce(dos::kBusBackground, kept.value_or("")); }

bool HandleSystemEvent(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg < win::kMsgSystemFirst || msg > win::kMsgSystemLast) return false;
    // Takes ownership at once, so the record is freed on every return below, and only after the
    // case that uses it has finished.
    const std::unique_ptr<BusRecord> record(static_cast<BusRecord*>(PVOIDFROMMP(mp1)));
    const int fd = int(LONGFROMMP(mp2));
    if (!record) return true;
    switch (msg) {
    case win::kMsgSystemLockup: LockupFromSystem(); break;
    case win::kMsgSystemUnlock: UnlockFromSystem(); break;
    case win::kMsgSystemBackground: ShowAnnouncedBackground(hwnd, record->text); break;
    case win::kMsgSystemProgram: DeliverToProgram(*record, fd); return true;
    case win::kMsgSystemSwitchTo: {
        // Brought to the front of this process's own screen.
        const bool done = SwitchToEntry(HSWITCH(record->mp1));
        dos::ReplyOnBus(fd, dos::BusReply{0, done ? dos::kBusDone : dos::kBusFailed, 0});
        return true;
    }
    }
    // The announcements end here, closed without an answer; the two cases that reply have returned
    // above.
    if (fd >= 0) ::close(fd);
    return true;
}

}  // namespace pm::wp

PMAPI ULONG APIENTRY PmMsgToProgram(PCSZ pszSwitchTitle, ULONG msg, MPARAM mp1, MPARAM mp2, PCSZ pszText, ULONG fl,
                                    MRESULT* pmr) {
    pm::dos::BusRecord record;
    record.kind = pm::dos::kBusProgram;
    record.flags = (fl & PMPM_SEND) ? pm::dos::kBusSend : 0;
    record.msg = msg;
    record.mp1 = uint64_t(uintptr_t(mp1));
    record.mp2 = uint64_t(uintptr_t(mp2));
    // Text is accepted only with PMPM_SEND: a posted message could be handled after the receiving
    // side has freed the record that holds the text.
    if (!pszSwitchTitle || !pm::dos::SetBusText(record.title, sizeof record.title, pszSwitchTitle) ||
        (pszText && (!(fl & PMPM_SEND) || !pm::dos::SetBusText(record.text, sizeof record.text, pszText))))
        return PMPM_FAILED;
    pm::dos::BusReply reply;
    std::string error;
    if (!pm::dos::AskOnBus(record, &reply, &error)) {
        std::fprintf(stderr, "pm: the system's rendezvous cannot be used: %s\n", error.c_str());
        return PMPM_UNREACHABLE;
    }
    // Written before the status is looked at, so the caller's result also changes when the program
    // was not found; it stays untouched when the rendezvous fails.
    if (pmr) *pmr = MRESULT(uintptr_t(reply.result));
    switch (reply.status) {
    case pm::dos::kBusDone: return PMPM_DONE;
    case pm::dos::kBusNoTarget: return PMPM_NOPROGRAM;
    default: return PMPM_FAILED;
    }
}
