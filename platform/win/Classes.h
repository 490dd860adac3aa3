// Window classes: finding one by name, the system classes, frames.
#pragma once

#include <string>

#include "pmwin.h"

namespace pm::win {

struct Window;
struct WindowClass;

const WindowClass* FindClass(PCSZ pszClass);
std::string ClassNameOf(PCSZ pszClass);  // "#N" for WC_* values
void RegisterSystemClasses();
bool IsFrame(const Window* w);

}  // namespace pm::win
