// The profiles' start: a prefix switch closes every open profile. Called
// once by the library's start-up (platform/startup/Library.cpp), after dos.
#pragma once

namespace pm::prf {

void StartModule();

}  // namespace pm::prf
