// The program's windows by name, as paths the automation driver finds them
// by (docs/automation.md): each part an id among the descendants of the
// window found before. Built from the program's own ids, so a test names
// the window it means instead of a row of numbers.
#pragma once

#include <initializer_list>
#include <string>

#include "../../shell/tamrind.h"
#include "os2.h"

namespace pm::test {

// The path of ids, outermost first: {ID_MAINWND, FID_CLIENT} is "400/32776".
inline std::string WindowPath(std::initializer_list<ULONG> ids) {
    std::string path;
    for (ULONG id : ids) path += (path.empty() ? "" : "/") + std::to_string(id);
    return path;
}

// The main window: its frame, client, list of bitmaps, path field and
// system menu.
inline const std::string kMainFrame = WindowPath({ID_MAINWND});
inline const std::string kMainClient = WindowPath({ID_MAINWND, FID_CLIENT});
inline const std::string kMainList = WindowPath({ID_MAINWND, FID_CLIENT, ID_LISTBOX});
inline const std::string kMainPathField = WindowPath({ID_MAINWND, FID_CLIENT, ID_PATHFIELD});
inline const std::string kMainSysMenu = WindowPath({ID_MAINWND, FID_SYSMENU});

// The settings window, its notebook, its system menu, and a control on its
// pages by id.
inline const std::string kSettings = WindowPath({ID_SETTINGSWND});
inline const std::string kSettingsBook = WindowPath({ID_SETTINGSWND, ID_NOTEBOOK});
inline const std::string kSettingsSysMenu = WindowPath({ID_SETTINGSWND, FID_SYSMENU});
inline std::string SettingsItem(ULONG id) { return WindowPath({ID_SETTINGSWND, id}); }

// The product information dialog and its OK button.
inline const std::string kProductInfo = WindowPath({IDD_PRODUCTINFO});
inline const std::string kProductInfoOk = WindowPath({IDD_PRODUCTINFO, DID_OK});

// The first start's profile path dialog and a control of it by id.
inline const std::string kProfilePathDialog = WindowPath({IDD_PROFILEPATH});
inline std::string ProfilePathItem(ULONG id) { return WindowPath({IDD_PROFILEPATH, id}); }

}  // namespace pm::test
