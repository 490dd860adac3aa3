/*
 * Keeps an in-memory log of message boxes and alarms under one mutex. Recording a box returns its
 * index, which the caller hands back with the result on closing; readers get copies.
 */
#include "win/Events.h"

#include <mutex>

namespace pm::win {
namespace {

std::mutex g_mutex;
std::vector<MessageBoxRecord> g_boxes;
std::vector<ULONG> g_alarms;

}  // namespace

size_t RecordMessageBoxShown(const MessageBoxRecord& rec) {
    std::lock_guard lock(g_mutex);
    g_boxes.push_back(rec);
    return g_boxes.size() - 1;
}

void RecordMessageBoxClosed(size_t index, ULONG result) {
    std::lock_guard lock(g_mutex);
    // After ClearEvents an old index can lie past the end; the result is then dropped.
    if (index < g_boxes.size()) {
        g_boxes[index].result = result;
        g_boxes[index].hwndBox = NULLHANDLE;
    }
}

std::vector<MessageBoxRecord> MessageBoxes() {
    std::lock_guard lock(g_mutex);
    return g_boxes;
}

void RecordAlarm(ULONG rgfType) {
    std::lock_guard lock(g_mutex);
    g_alarms.push_back(rgfType);
}

std::vector<ULONG> Alarms() {
    std::lock_guard lock(g_mutex);
    return g_alarms;
}

void ClearEvents() {
    std::lock_guard lock(g_mutex);
    g_boxes.clear();
    g_alarms.clear();
}

}  // namespace pm::win
