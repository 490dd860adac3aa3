// Focus and activation.
#pragma once

namespace pm::win {

struct Window;

void FocusLost(Window* dying);  // a window that is being destroyed held focus or activation

}  // namespace pm::win
