// What the bitmap tests share: a prefix with the desktop's entries, a stored
// settings block, a bitmap folder of small generated pictures, and ways to
// reach the running program's list, path field and desktop.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DesktopEntries.h"
#include "shell/AppHarness.h"
#include "wp/Desktop.h"

namespace pm::test {

namespace fs = std::filesystem;

// The settings block a test starts the program with.
struct Settings {
    std::string fileSpec = "C:\\BITMAPS\\*.BMP";
    std::string target = "C:\\OS2\\BITMAP\\TAMRIND.BMP";
    ULONG flOptions = 0;
    USHORT idDecompressor = ID_DECOMP_NONE;
};

class BitmapEnv : public AppEnv {
public:
    explicit BitmapEnv(const std::string& conf = "") : AppEnv(conf) {
        SkipFirstStart();
        WriteDesktopEntries();
        fs::create_directories(Bitmaps());
    }

    void Store(const Settings& s) {
        UserProfile block = DefaultBlock(s.fileSpec.c_str(), s.flOptions);
        std::snprintf(block.szTarget, sizeof block.szTarget, "%s", s.target.c_str());
        block.idDecompressor = s.idDecompressor;
        StoreBlock(block);
    }

    // C:\BITMAPS, the folder most tests list.
    fs::path Bitmaps() const { return Drive('C') / "BITMAPS"; }
    fs::path Target() const { return Drive('C') / "OS2" / "BITMAP" / "TAMRIND.BMP"; }
    fs::path Log() const { return Work() / "TAMRIND.LOG"; }

    // Writes pictures of distinct colours into C:\BITMAPS, one per name.
    void AddBitmaps(const std::vector<std::string>& names) {
        for (const std::string& name : names) pm::test::WriteFile(Bitmaps() / name, PictureFor(name));
    }
    // The bytes AddBitmaps writes for that name.
    static std::string PictureFor(const std::string& name) {
        uint32_t rgb = 0x123456;
        for (unsigned char ch : name) rgb = rgb * 31 + ch;
        return TinyBitmap(rgb & 0xFFFFFF);
    }
};

// ---------------------------------------------------------------- the running program

inline HWND ListBox() { return WinWindowFromID(MainClient(), ID_LISTBOX); }
inline HWND PathField() { return WinWindowFromID(MainClient(), ID_PATHFIELD); }

inline std::vector<std::string> ListItems() {
    std::vector<std::string> items;
    const LONG c = (LONG)LONGFROMMR(WinSendMsg(ListBox(), LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (LONG i = 0; i < c; ++i) {
        CHAR sz[300] = "";
        WinSendMsg(ListBox(), LM_QUERYITEMTEXT, MPFROMLBINDEXSHORT(i, sizeof sz), MPFROMP(sz));
        items.push_back(sz);
    }
    return items;
}

inline LONG Selection() {
    return (LONG)LONGFROMMR(WinSendMsg(ListBox(), LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID));
}

// Selects the item of that text; fails the test when there is none.
inline void SelectItem(const std::string& text) {
    const LONG i = (LONG)LONGFROMMR(
        WinSendMsg(ListBox(), LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, LIT_FIRST), MPFROMP(text.c_str())));
    ASSERT_GE(i, 0) << "no list item " << text;
    WinSendMsg(ListBox(), LM_SELECTITEM, MPFROMLBINDEX(i), MPFROMLONG(TRUE));
}

inline void SetPathField(const std::string& text) { WinSetWindowText(PathField(), text.c_str()); }

// Posts a command to the main client as the menu would; the script's next
// action runs once it has been handled (or a box it opened is up).
inline void Post(USHORT idCommand, USHORT usParam = 1) {
    WinPostMsg(MainClient(), WM_COMMAND, MPFROMSHORT(idCommand), MPFROMSHORT(usParam));
}

inline std::string DesktopBackground() { return pm::wp::QueryDesktopObject().background; }

inline std::string ReadHost(const fs::path& file) { return pm::test::ReadFile(file); }

// One recorded message box, field by field.
inline void ExpectBoxRecord(const pm::win::MessageBoxRecord& box, const std::string& text, const char* caption,
                            ULONG idWindow, ULONG flStyle = MB_OK | MB_ICONEXCLAMATION | MB_HELP) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.idWindow, idWindow);
    EXPECT_EQ(box.flStyle, flStyle);
}

inline size_t CountAlarms() { return pm::win::Alarms().size(); }

}  // namespace pm::test
