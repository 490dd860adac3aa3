// Resources: what the resource compiler produces from the readable scripts in
// resources/, and the parsed forms the window manager, the graphics engine and
// the Help Manager use.
//
// Compiled resources are byte blobs keyed by (module, type, id). A program's
// own resources belong to module NULLHANDLE; they are registered by a static
// initialiser in the code that the resource compiler generates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os2def.h"

// Resource types, PM's numbers.
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_ACCELTABLE 8
#define RT_RCDATA 9
#define RT_HELPTABLE 18
#define RT_HELPSUBTABLE 19

namespace pm::res {

struct ResourceEntry {
    ULONG type;
    ULONG id;
    const uint8_t* data;
    size_t size;
};

// Registers a module's resources (closed by a row with data == nullptr).
void RegisterModule(HMODULE hmod, const ResourceEntry* entries);

// Finds a resource; false when there is none.
bool Find(HMODULE hmod, ULONG type, ULONG id, const uint8_t** data, size_t* size);

struct DialogItem {
    std::string className;  // a name, or "#N" for the WC_* value 0xFFFF000N
    std::string text;
    ULONG id = 0;
    ULONG style = 0;
    LONG x = 0, y = 0, cx = 0, cy = 0;  // dialog units, lower-left origin
    std::vector<uint8_t> ctlData;       // control data (ENTRYFDATA, frame flags ...)
    std::vector<DialogItem> children;   // items inside this one (a dialog's frame holds its controls)
};

struct DialogTemplate {
    ULONG codepage = 437;
    ULONG idFocus = 0;  // 0: no initial focus item named
    DialogItem frame;   // the dialog window itself; its ctlData holds the FCF_* flags (ULONG)
};

struct MenuItemTemplate {
    USHORT id = 0;
    USHORT style = 0;  // MIS_*
    USHORT attr = 0;   // MIA_*
    std::string text;
    std::vector<MenuItemTemplate> submenu;
};

struct MenuTemplate {
    ULONG codepage = 437;
    std::vector<MenuItemTemplate> items;
};

struct AccelEntry {
    USHORT fs;   // AF_*
    USHORT key;  // character or VK_*
    USHORT cmd;
};

struct AccelTemplate {
    ULONG codepage = 437;
    std::vector<AccelEntry> entries;
};

struct HelpTableEntry {
    USHORT idWindow;
    USHORT idSubtable;
    USHORT idExtPanel;
};

struct HelpSubtableEntry {
    USHORT idItem;
    USHORT idPanel;
};

bool LoadDialog(HMODULE hmod, ULONG id, DialogTemplate* out);
bool LoadMenu(HMODULE hmod, ULONG id, MenuTemplate* out);
bool LoadAccel(HMODULE hmod, ULONG id, AccelTemplate* out);
bool LoadHelpTable(HMODULE hmod, ULONG id, std::vector<HelpTableEntry>* out);
bool LoadHelpSubtable(HMODULE hmod, ULONG id, std::vector<HelpSubtableEntry>* out);
// Bitmaps and icons are stored as OS/2 bitmap files (or bitmap arrays);
// the graphics engine decodes them.
bool LoadBitmapFile(HMODULE hmod, ULONG type, ULONG id, const uint8_t** data, size_t* size);

}  // namespace pm::res
