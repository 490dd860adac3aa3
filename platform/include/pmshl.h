// Placeholder: filled in by the module that owns it.
#pragma once
#include "os2def.h"
