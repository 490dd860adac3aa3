// Anchor blocks and message queues: the tables that hold them, the calling
// thread's, and WinQueryAnchorBlock. Initialize.cpp makes and ends them.
#include "AnchorBlock.h"

#include <map>
#include <memory>
#include <vector>

#include "Handles.h"
#include "Queue.h"
#include "Window.h"

namespace pm::win {

namespace {

std::map<HAB, std::unique_ptr<AnchorBlock>> g_habs;  // guarded by g_lock
std::map<HMQ, std::unique_ptr<Queue>> g_queues;      // guarded by g_lock
HAB g_nextHab = 1;
HMQ g_nextHmq = 1;
thread_local AnchorBlock* t_hab = nullptr;

}  // namespace

AnchorBlock* CurrentAnchorBlock() { return t_hab; }
Queue* CurrentQueue() { return t_hab ? t_hab->queue : nullptr; }

Queue* QueueFromHandle(HMQ hmq) {
    auto it = g_queues.find(hmq);
    return it == g_queues.end() ? nullptr : it->second.get();
}

std::vector<Queue*> AllQueues() {
    std::vector<Queue*> out;
    for (auto& [h, q] : g_queues) out.push_back(q.get());
    return out;
}

AnchorBlock* AddAnchorBlock(std::unique_ptr<AnchorBlock> ab) {
    ab->hab = g_nextHab++;
    t_hab = ab.get();
    g_habs[ab->hab] = std::move(ab);
    return t_hab;
}

void RemoveAnchorBlock() {
    g_habs.erase(t_hab->hab);
    t_hab = nullptr;
}

HMQ AddQueue(std::unique_ptr<Queue> q) {
    q->hmq = g_nextHmq++;
    const HMQ hmq = q->hmq;
    g_queues[hmq] = std::move(q);
    return hmq;
}

void RemoveQueue(HMQ hmq) { g_queues.erase(hmq); }

}  // namespace pm::win

using namespace pm::win;

PMAPI HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
    Window* w = Check(hwnd);
    if (!w) return NULLHANDLE;
    if (w->queue && w->queue->hab) return w->queue->hab->hab;
    // The desktop and object windows belong to no queue: answer the caller's.
    return t_hab ? t_hab->hab : NULLHANDLE;
}
