// The system's rendezvous: the processes on one prefix are one system and
// learn of each other's events here, with no server to start first. Each
// process that listens keeps a Unix-domain socket <prefix>/run/<pid>.sock
// (the folder checked as dos/RunFolder.h says) and a thread that takes the
// records sent to it and hands them to the handler of their kind. A sender
// goes through the sockets of the folder; a socket whose process is gone
// refuses the connection and is removed, so it never blocks anyone.
//
// Both ends check the other's credentials (SO_PEERCRED): a process of
// another user is refused, whatever the folder's mode let it reach.
//
// A record is small and of one fixed size: its kind, a message and two
// parameters, and a short text; anything else that arrives is dropped.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::dos {

enum BusKind : uint32_t {
    kBusLockup = 1,      // the system was locked in the sender
    kBusUnlock = 2,      // the lockup was ended in the sender
    kBusBackground = 3,  // the desktop's background changed: text is its kept value ("" for none)
    kBusProgram = 4,     // a message for the program whose switch entry is titled text
    kBusSwitchList = 5,  // asks for the process's switch entries (the answer's payload)
    kBusSwitchTo = 6,    // activate the frame of switch entry mp1
    kBusKindCount
};

inline constexpr size_t kBusTextChars = 384;
inline constexpr uint32_t kBusRecordMagic = 0x53595342;  // "BSYS", the first word of every record
inline constexpr uint32_t kBusReplyMagic = 0x52595342;   // "BSYR", of every reply

struct BusRecord {
    uint32_t magic = 0;
    uint32_t kind = 0;
    uint32_t flags = 0;
    uint32_t msg = 0;
    uint64_t mp1 = 0;
    uint64_t mp2 = 0;
    char title[64] = {};  // kBusProgram: the switch entry's title
    char text[kBusTextChars] = {};
};

// The answer to a record that asks for one.
struct BusReply {
    uint32_t magic = 0;
    int32_t status = 0;   // BusStatus
    uint64_t result = 0;  // the message's result, for a sent message
};

enum BusStatus : int32_t {
    kBusDone = 0,
    kBusNoTarget = 1,  // the process has no such program
    kBusFailed = 2,    // it could not be handed on
};

// Flags of a kBusProgram record.
inline constexpr uint32_t kBusSend = 0x1;  // sent: the reply carries its result (text, if any, is mp2)

// Copies text into a record's field, cut to fit; false when it did not fit.
bool SetBusText(char* field, size_t cb, const std::string& text);

// Called on the listening thread with a record that passed the checks.
// replyFd is the connection; the handler answers on it with ReplyOnBus
// when the record's kind asks for an answer (it may keep the descriptor and
// answer later, from any thread). Either way the handler owns it and
// closes it (ReplyOnBus closes it).
using BusHandler = void (*)(const BusRecord& record, int replyFd);
void SetBusHandler(BusKind kind, BusHandler handler);
void ReplyOnBus(int replyFd, const BusReply& reply);
// Answers kBusDone with a payload (its size is the reply's result).
inline constexpr size_t kBusMaxPayload = 64 * 1024;
void ReplyOnBusWith(int replyFd, std::string_view payload);

// Starts listening on this process's socket, once per prefix; false, with
// the reason on stderr, when the folder or the socket cannot be used.
bool StartBusListener();
void StopBusListener();
bool BusListening();

// Hands a record to every other listening process on the prefix; returns
// how many took it. Sockets of processes that are gone are removed.
int BroadcastOnBus(BusRecord record);

// Sends a record to each other listening process in turn, until one answers
// with a status other than kBusNoTarget; that answer is in *reply. False,
// with the reason in *error, when the folder cannot be used; true with
// status kBusNoTarget when no process took it.
bool AskOnBus(BusRecord record, BusReply* reply, std::string* error);

// Sends a record to one process; false when it did not answer.
bool AskProcessOnBus(pid_t pid, BusRecord record, BusReply* reply);

// Sends a record to every other listening process and hands the payload of
// each one that answers kBusDone to collect, with its pid.
void GatherOnBus(BusRecord record, const std::function<void(pid_t, std::string_view)>& collect);

// The pids of the processes whose sockets are in the folder now.
std::vector<pid_t> BusPeers();

}  // namespace pm::dos
