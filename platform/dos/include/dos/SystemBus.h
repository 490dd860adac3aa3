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
// Nothing here waits for a peer without a deadline. Announcements go out
// from a thread of their own, a bounded queue for each peer; questions get
// their answer within kBusAnswerMs or count the peer as not answering. A
// record is small and of one fixed size, and it is data: its kind, a
// message with two 32-bit values, and short texts. Anything else that
// arrives is refused and named on stderr.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pm::dos {

enum BusKind : uint32_t {
    kBusLockup = 1,       // the system was locked in the sender
    kBusUnlock = 2,       // the lockup was ended in the sender
    kBusBackground = 3,   // the desktop's background changed: text is its kept value ("" for none)
    kBusProgram = 4,      // a message for the program whose switch entry is titled title
    kBusSwitchList = 5,   // asks for the process's switch entries (the answer's payload)
    kBusSwitchTo = 6,     // activate the frame of switch entry mp1
    kBusFindProgram = 7,  // asks whether the process runs (or is starting) the program titled title
    kBusKindCount
};

inline constexpr size_t kBusTitleChars = 64;
inline constexpr size_t kBusTextChars = 384;
inline constexpr uint32_t kBusRecordMagic = 0x32595342;  // "BSY2", the first word of every record
inline constexpr uint32_t kBusReplyMagic = 0x52595342;   // "BSYR", of every reply

// Every field is a value: a receiver builds whatever pointer a message
// needs from the record's own text, never from a number it was sent.
struct BusRecord {
    uint32_t magic = 0;
    uint32_t kind = 0;
    uint32_t flags = 0;
    uint32_t msg = 0;
    uint32_t mp1 = 0;
    uint32_t mp2 = 0;
    char title[kBusTitleChars] = {};  // kBusProgram, kBusFindProgram: the switch entry's title
    char text[kBusTextChars] = {};    // both zero-terminated within their fields
};

// The answer to a record that asks for one.
struct BusReply {
    uint32_t magic = 0;
    int32_t status = 0;   // BusStatus
    uint64_t result = 0;  // the message's result, for a sent message; the payload's size
};

enum BusStatus : int32_t {
    kBusDone = 0,
    kBusNoTarget = 1,  // the process has no such program
    kBusFailed = 2,    // it could not be handed on (the program's queue is full)
    kBusStarting = 3,  // the program is starting: it has no window to take the message yet
    kBusTaken = 4,     // a sent message is being handled; its result follows
    kBusRefused = 5,   // the record does not hold what its message needs (said on the receiver's stderr)
    // Never sent: what a question found when no process answered it in time.
    kBusNoAnswer = 100,
};

// Flags of a kBusProgram record.
inline constexpr uint32_t kBusSend = 0x1;  // sent: the reply carries its result
inline constexpr uint32_t kBusKnownFlags = kBusSend;

// How long a peer has to take a record, or to answer a question; a peer
// that does not is skipped. A sent message's result (after kBusTaken) may
// take as long as the program's handling of it.
inline constexpr int kBusAnswerMs = 500;

// Copies text into a record's field, cut to fit; false when it did not fit.
bool SetBusText(char* field, size_t cb, const std::string& text);

// Says on stderr that a record was refused, naming its sender and why.
void RefuseBusRecord(pid_t sender, const std::string& why);

// Called on the listening thread with a record that passed the checks;
// sender is the sending process. replyFd is the connection; the handler
// answers on it with ReplyOnBus when the record's kind asks for an answer
// (it may keep the descriptor and answer later, from any thread). Either
// way the handler owns it and closes it (ReplyOnBus closes it; a reply that
// is not the last one is sent with AnswerOnBus).
using BusHandler = void (*)(const BusRecord& record, pid_t sender, int replyFd);
void SetBusHandler(BusKind kind, BusHandler handler);
void ReplyOnBus(int replyFd, const BusReply& reply);
// Answers without closing: a first answer (kBusTaken) that more will follow.
void AnswerOnBus(int replyFd, const BusReply& reply);
// Whether the asker on replyFd has given up waiting (closed its end).
bool AskerGone(int replyFd);
// Answers kBusDone with a payload (its size is the reply's result).
inline constexpr size_t kBusMaxPayload = 64 * 1024;
void ReplyOnBusWith(int replyFd, std::string_view payload);

// Starts listening on this process's socket, once per prefix; false, with
// the reason on stderr, when the folder or the socket cannot be used.
bool StartBusListener();
void StopBusListener();
bool BusListening();

// Hands a record to every other listening process on the prefix and
// returns at once: the sending thread delivers it, each peer within
// kBusAnswerMs or not at all. A peer that takes none is said once on stderr
// and tried again with the next record.
void PostOnBus(BusRecord record);
// The same, waiting until every peer took the record or was skipped;
// returns how many took it.
int BroadcastOnBus(BusRecord record);
// Waits (kBusAnswerMs at most) until what was posted is delivered or skipped.
void FlushBus();

// One answer of a question: the peer, its reply (kBusNoAnswer when it gave
// none in time) and its payload.
struct BusAnswer {
    pid_t pid = 0;
    BusReply reply;
    std::string payload;
};

// Asks every other listening process at once and returns each one's answer
// within kBusAnswerMs. False, with the reason in *error, when the folder
// cannot be used.
bool GatherOnBus(BusRecord record, std::vector<BusAnswer>* answers, std::string* error = nullptr);

// Asks one process; false when it did not answer in time. A sent message's
// first answer kBusTaken is followed by its result, which is waited for.
bool AskProcessOnBus(pid_t pid, BusRecord record, BusReply* reply);

// A message for a program (kBusProgram): the processes are asked at once
// which of them runs it, and the first to answer that it does is sent the
// record. *reply is its answer; when none took it, kBusStarting when one
// process only starts the program, kBusNoAnswer when one did not answer,
// else kBusNoTarget. False, with the reason in *error, when the folder
// cannot be used.
bool AskOnBus(BusRecord record, BusReply* reply, std::string* error);

// The pids of the processes whose sockets are in the folder now.
std::vector<pid_t> BusPeers();

}  // namespace pm::dos
