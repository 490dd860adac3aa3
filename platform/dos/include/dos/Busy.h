// Long work on a program's only thread: while a base service blocks or
// loops for the caller (a program run synchronously, a long directory
// search), it calls WhileBusy now and then, so that the screen, which lives
// above this module, can keep its host window drawn. The screen registers
// the hook; the hook itself decides how often it really does something.
#pragma once

namespace pm::dos {

using BusyHook = void (*)();

// Sets the hook (null removes it) and gives the one it replaces, so that a
// caller can chain to it.
BusyHook SetBusyHook(BusyHook hook);

// Calls the hook, if any.
void WhileBusy();

// Whether a hook is set: a blocking wait that would have to poll to call it
// waits plainly when nobody listens.
bool BusyHookSet();

}  // namespace pm::dos
