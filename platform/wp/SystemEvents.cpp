#include "SystemEvents.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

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

// What this process's program takes from other processes (PmAcceptFromPrograms).
struct Accepted {
    std::string title;
    std::vector<PMPROGRAMMSG> messages;
};
std::mutex g_acceptedLock;
Accepted g_accepted;

// Hands a record over to the desktop window's thread; a record that cannot
// be handed over is answered (when it asks for an answer) and dropped.
void Forward(ULONG msg, const BusRecord& record, int fd) {
    const HWND hwnd = DesktopWindow();
    auto copy = std::make_unique<BusRecord>(record);
    if (hwnd && WinPostMsg(hwnd, msg, MPFROMP(copy.get()), MPFROMLONG(fd))) {
        copy.release();
        return;
    }
    if (msg == win::kMsgSystemProgram)
        dos::ReplyOnBus(fd, dos::BusReply{0, dos::kBusFailed, 0});
    else
        ::close(fd);
}

void OnLockup(const BusRecord& r, pid_t, int fd) { Forward(win::kMsgSystemLockup, r, fd); }
void OnUnlock(const BusRecord& r, pid_t, int fd) { Forward(win::kMsgSystemUnlock, r, fd); }
void OnBackground(const BusRecord& r, pid_t, int fd) { Forward(win::kMsgSystemBackground, r, fd); }
void OnSwitchTo(const BusRecord& r, pid_t, int fd) { Forward(win::kMsgSystemSwitchTo, r, fd); }

// Whether a shown switch entry has the title (letter case does not count).
bool HasEntry(const char* title) {
    for (const win::SwitchEntry& e : win::SwitchEntries())
        if (strcasecmp(e.control.szSwtitle, title) == 0 && WinIsWindow(NULLHANDLE, e.control.hwnd)) return true;
    return false;
}

// Whether this process runs the program titled title: only a program that
// said what it takes is reached; until its switch entry exists it is
// starting.
dos::BusStatus ProgramStatus(const char* title) {
    {
        std::lock_guard lock(g_acceptedLock);
        if (g_accepted.title.empty() || strcasecmp(g_accepted.title.c_str(), title) != 0) return dos::kBusNoTarget;
    }
    return HasEntry(title) ? dos::kBusDone : dos::kBusStarting;
}

// Why the program does not take the record's message as it is; "" when it does.
std::string MessageFault(const BusRecord& r) {
    std::lock_guard lock(g_acceptedLock);
    const std::string which = "message " + std::to_string(r.msg) + " for " + g_accepted.title;
    auto it = std::find_if(g_accepted.messages.begin(), g_accepted.messages.end(),
                           [&](const PMPROGRAMMSG& m) { return m.msg == r.msg; });
    if (it == g_accepted.messages.end()) return which + " is not one it takes";
    const bool hasText = r.text[0] != 0;
    if (!(it->flArgs & PMPA_TEXT)) return hasText ? which + " takes no text" : "";
    if (!hasText) return which + " needs a text";
    if (r.mp2 != 0) return which + " takes its text for mp2, not a value";
    if (!(r.flags & dos::kBusSend)) return which + " takes a text only when it is sent";
    return "";
}

void OnFindProgram(const BusRecord& r, pid_t, int fd) {
    dos::ReplyOnBus(fd, dos::BusReply{0, ProgramStatus(r.title), 0});
}

// Checked here, on the rendezvous thread, so that a record the program
// would not take never reaches its thread.
void OnProgram(const BusRecord& r, pid_t sender, int fd) {
    const dos::BusStatus status = ProgramStatus(r.title);
    if (status != dos::kBusDone) {
        dos::ReplyOnBus(fd, dos::BusReply{0, status, 0});
        return;
    }
    const std::string fault = MessageFault(r);
    if (!fault.empty()) {
        dos::RefuseBusRecord(sender, fault);
        dos::ReplyOnBus(fd, dos::BusReply{0, dos::kBusRefused, 0});
        return;
    }
    Forward(win::kMsgSystemProgram, r, fd);
}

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
void OnSwitchList(const BusRecord&, pid_t, int fd) {
    std::string payload;
    for (const win::SwitchEntry& e : win::SwitchEntries()) {
        if (e.control.uchVisibility == SWL_INVISIBLE || !WinIsWindow(NULLHANDLE, e.control.hwnd)) continue;
        WireEntry w;
        w.hsw = uint32_t(e.hsw);
        std::memcpy(w.title, e.control.szSwtitle, sizeof w.title);
        w.title[sizeof w.title - 1] = 0;
        if (payload.size() + sizeof w > dos::kBusMaxPayload) break;
        payload.append(reinterpret_cast<const char*>(&w), sizeof w);
    }
    dos::ReplyOnBusWith(fd, payload);
}

void Announce(dos::BusKind kind, const std::string& text = std::string()) {
    BusRecord record;
    record.kind = kind;
    dos::SetBusText(record.text, sizeof record.text, text);
    dos::PostOnBus(record);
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

// The parameters are built here from the record's values and its own text,
// which lives until the send returns.
void DeliverToProgram(const BusRecord& r, int fd) {
    // An asker that gave up at its deadline has said the program cannot be
    // reached: the message is not acted on behind its back.
    if (dos::AskerGone(fd)) {
        ::close(fd);
        return;
    }
    const HWND hwndClient = ProgramClient(r.title);
    if (!hwndClient) {
        dos::ReplyOnBus(fd, dos::BusReply{0, dos::kBusNoTarget, 0});
        return;
    }
    const MPARAM mp1 = MPFROMLONG(r.mp1);
    if (r.flags & dos::kBusSend) {
        dos::AnswerOnBus(fd, dos::BusReply{0, dos::kBusTaken, 0});
        const MPARAM mp2 = r.text[0] ? MPFROMP(r.text) : MPFROMLONG(r.mp2);
        const MRESULT mr = WinSendMsg(hwndClient, r.msg, mp1, mp2);
        dos::ReplyOnBus(fd, dos::BusReply{0, dos::kBusDone, uint64_t(uintptr_t(mr))});
        return;
    }
    const bool posted = WinPostMsg(hwndClient, r.msg, mp1, MPFROMLONG(r.mp2));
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
    std::vector<dos::BusAnswer> answers;
    dos::GatherOnBus(record, &answers);
    for (const dos::BusAnswer& a : answers) {
        if (a.reply.status != dos::kBusDone) continue;
        for (size_t at = 0; at + sizeof(WireEntry) <= a.payload.size(); at += sizeof(WireEntry)) {
            WireEntry w;
            std::memcpy(&w, a.payload.data() + at, sizeof w);
            w.title[sizeof w.title - 1] = 0;
            entries.push_back(SystemSwitchEntry{a.pid, HSWITCH(w.hsw), w.title});
        }
    }
    return entries;
}

bool SwitchToOtherProcessEntry(pid_t pid, HSWITCH hsw) {
    BusRecord record;
    record.kind = dos::kBusSwitchTo;
    record.mp1 = uint32_t(hsw);
    dos::BusReply reply;
    return dos::AskProcessOnBus(pid, record, &reply) && reply.status == dos::kBusDone;
}

void StartSystemEvents() {
    dos::SetBusHandler(dos::kBusLockup, OnLockup);
    dos::SetBusHandler(dos::kBusUnlock, OnUnlock);
    dos::SetBusHandler(dos::kBusBackground, OnBackground);
    dos::SetBusHandler(dos::kBusProgram, OnProgram);
    dos::SetBusHandler(dos::kBusFindProgram, OnFindProgram);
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

PMAPI BOOL APIENTRY PmAcceptFromPrograms(PCSZ pszSwitchTitle, const PMPROGRAMMSG* pmsgs) {
    if (!pszSwitchTitle || !*pszSwitchTitle || std::strlen(pszSwitchTitle) >= pm::dos::kBusTitleChars) return FALSE;
    pm::wp::Accepted accepted;
    accepted.title = pszSwitchTitle;
    for (const PMPROGRAMMSG* p = pmsgs; p && p->msg; ++p) accepted.messages.push_back(*p);
    std::lock_guard lock(pm::wp::g_acceptedLock);
    pm::wp::g_accepted = std::move(accepted);
    return TRUE;
}

PMAPI ULONG APIENTRY PmMsgToProgram(PCSZ pszSwitchTitle, ULONG msg, MPARAM mp1, MPARAM mp2, PCSZ pszText, ULONG fl,
                                    MRESULT* pmr) {
    pm::dos::BusRecord record;
    record.kind = pm::dos::kBusProgram;
    record.flags = (fl & PMPM_SEND) ? pm::dos::kBusSend : 0;
    record.msg = msg;
    // Parameters travel as values; one that does not fit in 32 bits is an address.
    const uintptr_t v1 = uintptr_t(mp1), v2 = uintptr_t(mp2);
    if (v1 > UINT32_MAX || v2 > UINT32_MAX) return PMPM_FAILED;
    record.mp1 = uint32_t(v1);
    record.mp2 = uint32_t(v2);
    if (!pszSwitchTitle || !pm::dos::SetBusText(record.title, sizeof record.title, pszSwitchTitle) ||
        (pszText && (!(fl & PMPM_SEND) || !pm::dos::SetBusText(record.text, sizeof record.text, pszText))))
        return PMPM_FAILED;
    pm::dos::BusReply reply;
    std::string error;
    if (!pm::dos::AskOnBus(record, &reply, &error)) {
        std::fprintf(stderr, "pm: the system's rendezvous cannot be used: %s\n", error.c_str());
        return PMPM_UNREACHABLE;
    }
    if (pmr) *pmr = MRESULT(uintptr_t(reply.result));
    switch (reply.status) {
    case pm::dos::kBusDone: return PMPM_DONE;
    case pm::dos::kBusNoTarget: return PMPM_NOPROGRAM;
    case pm::dos::kBusStarting: return PMPM_STARTING;
    case pm::dos::kBusNoAnswer: return PMPM_UNREACHABLE;
    default: return PMPM_FAILED;
    }
}
