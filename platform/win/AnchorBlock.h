// Anchor blocks and message queues: the calling thread's, and a queue by its
// handle.
#pragma once

#include <memory>
#include <vector>

#include "pmwin.h"

namespace pm::win {

struct AnchorBlock;
struct Queue;

AnchorBlock* CurrentAnchorBlock();
Queue* CurrentQueue();
Queue* QueueFromHandle(HMQ hmq);  // caller holds g_lock
std::vector<Queue*> AllQueues();  // caller holds g_lock

// The tables' changes (Initialize.cpp), the caller holding g_lock: an anchor
// block gets its handle and becomes the calling thread's; a queue gets its
// handle.
AnchorBlock* AddAnchorBlock(std::unique_ptr<AnchorBlock> ab);
void RemoveAnchorBlock();  // the calling thread's
HMQ AddQueue(std::unique_ptr<Queue> q);
void RemoveQueue(HMQ hmq);

}  // namespace pm::win
