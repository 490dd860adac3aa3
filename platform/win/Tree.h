// The window tree: parents, children in z-order, owners, ids.
#pragma once

#include "pmwin.h"

namespace pm::win {

struct Window;

bool IsDescendant(const Window* w, const Window* ancestor);  // w == ancestor counts
Window* TopLevelOf(Window* w);                               // the child of the desktop that holds w
void Unlink(Window* w);
// Puts w among parent's children behind hwndInsertBehind (HWND_TOP,
// HWND_BOTTOM or a sibling); bottom-most windows stay beneath all others.
void LinkAt(Window* parent, Window* w, HWND hwndInsertBehind);
POINTL ScreenOrigin(const Window* w);
bool IsShown(const Window* w);  // visible, and every ancestor too
Window* OwnerOf(const Window* w);
Window* ChildWithId(const Window* parent, USHORT id);

}  // namespace pm::win
