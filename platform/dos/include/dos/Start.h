// The dos module's start: what it registers with itself and with the host,
// called once by the library's start-up (platform/startup/Library.cpp)
// before any other module starts.
#pragma once

namespace pm::dos {

void StartModule();

}  // namespace pm::dos
