// Letting virtual time pass with timers firing on the way (the message loop
// is WinGetMsg and WinPeekMsg, in MessageLoop.cpp).
#pragma once

#include <cstdint>

namespace pm::win {

// On the virtual clock: moves time forward by ms, stopping at each timer of
// the calling thread that falls due on the way and dispatching the calling
// thread's messages there (posted, input, paint, the timer), so a driver
// sees a 60000 ms timer fire once for each minute it lets pass. On the real
// clock it only dispatches what is waiting. Returns the messages dispatched.
int LetTimePass(int64_t ms);

}  // namespace pm::win
