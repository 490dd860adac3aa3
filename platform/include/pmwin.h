// Window services: anchor blocks and queues, windows and classes, messages,
// timers, hooks, frames, the standard controls, dialogs, menus, message
// boxes, accelerators, the switch list and the alarm. One header per topic
// in pmwin/; a program includes this one, which includes them all.
#pragma once

#include "pmwin/messages.h"
#include "pmwin/windows.h"
#include "pmwin/frames.h"
#include "pmwin/positions.h"
#include "pmwin/queue.h"
#include "pmwin/keyboard.h"
#include "pmwin/sysvalues.h"
#include "pmwin/errors.h"
#include "pmwin/hooks.h"
#include "pmwin/painting.h"
#include "pmwin/static.h"
#include "pmwin/entryfield.h"
#include "pmwin/listbox.h"
#include "pmwin/buttons.h"
#include "pmwin/menus.h"
#include "pmwin/dialogs.h"
#include "pmwin/accelerators.h"
#include "pmwin/switchlist.h"
#include "pmwin/programs.h"
#include "pmwin/notebook.h"
#include "pmwin/spinbutton.h"
