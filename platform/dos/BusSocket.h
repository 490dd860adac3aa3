// What both ends of the system's rendezvous share: the folder's checked
// descriptor, the sockets' names and addresses, the peers' credentials, and
// reads, writes and connections that never wait past a deadline.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <string>
#include <vector>

namespace pm::dos {

using BusClock = std::chrono::steady_clock;

inline BusClock::time_point BusDeadline(int ms) { return BusClock::now() + std::chrono::milliseconds(ms); }
// The milliseconds left until a deadline, 0 once it has passed.
int BusMsLeft(BusClock::time_point deadline);

std::string BusSocketName(pid_t pid);
pid_t BusSocketPid(const std::string& name);

// The run folder, checked (dos/RunFolder.h), as an O_PATH descriptor; -1
// with the reason in *error.
int OpenBusFolder(std::string* error);
// Whether any process may listen on the prefix: a sender does not make the
// folder (nor the prefix) when there is none.
bool AnyoneOnBus();
// The sockets of the other processes in the folder.
std::vector<std::string> BusPeerNames(int dirFd);

// The folder is reached through its checked descriptor, so the address is
// short whatever the prefix's path, and names the folder checked.
bool BusAddress(int dirFd, const std::string& name, sockaddr_un* addr);

// Whether the process at the other end of a connection is of our user; its
// pid in *pid. Another user's is said on stderr.
bool SameBusUser(int fd, const char* who, pid_t* pid = nullptr);

// One attempt at connecting to a peer's socket, without waiting.
enum class BusConnect {
    kDone,    // *fd is connected (and non-blocking)
    kAgain,   // the peer's queue of connections is full: it takes none now
    kGone,    // its process is gone; the socket was removed
    kFailed,  // anything else
};
BusConnect TryBusConnect(int dirFd, const std::string& name, int* fd);
// Connects, trying again until the deadline while the peer's queue is full.
BusConnect ConnectBefore(int dirFd, const std::string& name, BusClock::time_point deadline, int* fd);

// Whole writes and reads on a non-blocking descriptor, until a deadline.
bool SendBefore(int fd, const void* data, size_t cb, BusClock::time_point deadline);
bool ReadBefore(int fd, void* data, size_t cb, BusClock::time_point deadline);

// A peer that took no record or gave no answer in time is said on stderr
// once, until it answers again.
void SayPeerSilent(pid_t pid);
void SayPeerAnswered(pid_t pid);

}  // namespace pm::dos
