/*
 * Resolves each handle to its window record on every call and returns only truth values and
 * handles, so callers never hold a record pointer across calls.
 */
#include "WindowQueries.h"

#include "AnchorBlock.h"
#include "Classes.h"
#include "Handles.h"
#include "Queue.h"
#include "Tree.h"
#include "Window.h"

namespace pm::win {

bool IsWindowHandle(HWND hwnd) { return Find(hwnd) != nullptr; }

bool CheckWindowHandle(HWND hwnd) { return Check(hwnd) != nullptr; }

bool IsFrameHandle(HWND hwnd) { return IsFrame(Find(hwnd)); }

bool IsTopLevelHandle(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && TopLevelOf(w) == w;
}

HWND NewestObjectChild(const char* className) {
    Window* object = ObjectWindow();
    if (!object) return NULLHANDLE;
    // Walking from the back makes the first match the last in the list; children without a class
    // are passed over.
    for (auto it = object->children.rbegin(); it != object->children.rend(); ++it)
        if ((*it)->cls && (*it)->cls->name == className && !(*it)->destroying) return (*it)->hwnd;
    return NULLHANDLE;
}

HMQ CallerQueueHandle() {
    Queue* q = CurrentQueue();
    return q ? q->hmq : NULLHANDLE;
}

}  // namespace pm::win
