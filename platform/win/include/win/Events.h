// What the platform has shown or sounded, kept for the driver and for tests:
// the message boxes (with the button that closed each) and the alarms.
#pragma once

#include <string>
#include <vector>

#include "pmwin.h"

namespace pm::win {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    ULONG idWindow = 0;
    ULONG flStyle = 0;
    HWND hwndBox = NULLHANDLE;  // the box while it is up
    ULONG result = 0;           // MBID_* once it has closed, 0 while it is up
};

// Called by WinMessageBox when the box appears; returns its index.
size_t RecordMessageBoxShown(const MessageBoxRecord& rec);
void RecordMessageBoxClosed(size_t index, ULONG result);
std::vector<MessageBoxRecord> MessageBoxes();

// Called by WinAlarm.
void RecordAlarm(ULONG rgfType);
std::vector<ULONG> Alarms();

void ClearEvents();

}  // namespace pm::win
