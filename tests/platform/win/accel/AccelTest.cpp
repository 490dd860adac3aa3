// Accelerator tables: matching WM_CHAR against their entries, the message
// each entry turns into, and the table handles.
#include "platform/win/dialog/DialogTestSupport.h"
#include "res/Resources.h"

using namespace pm::test;

namespace {

// A table of our own beside the program's 406: virtual keys with and
// without Shift, a system command and a Ctrl character.
const uint8_t kTable[] = {'A',
                          'C',
                          'C',
                          '1',
                          0xB5,
                          0x01,
                          4,
                          0,
                          AF_VIRTUALKEY,
                          0,
                          VK_F3,
                          0,
                          7,
                          0,
                          AF_VIRTUALKEY | AF_SHIFT,
                          0,
                          VK_F3,
                          0,
                          8,
                          0,
                          AF_VIRTUALKEY | AF_ALT,
                          AF_SYSCOMMAND >> 8,
                          VK_F4,
                          0,
                          SC_CLOSE & 0xFF,
                          SC_CLOSE >> 8,
                          AF_CHAR | AF_CONTROL,
                          0,
                          'd',
                          0,
                          9,
                          0};
// The module handle under which kTable is registered, so that its table 1 can be loaded the same
// way as those of kFull.
constexpr HMODULE kOwnTable = 0x7F00;

// One key press and what it should become. fs holds the KC_ flags; chr and vk end up in the low
// and high halves of mp2. When msg is 0, cmd is not looked at.
struct CharCase {
    const char* name;
    HMODULE hmod;
    ULONG idTable;
    USHORT fs, chr, vk;
    ULONG msg;  // 0: not translated
    USHORT cmd;
};

class Accel : public OwnerFixture {
protected:
    void SetUp() override {
        OwnerFixture::SetUp();
        // Static, so the entries and the table they point to stay valid after SetUp returns. The
        // all-zero entry closes the list.
        static const pm::res::ResourceEntry entries[] = {{RT_ACCELTABLE, 1, kTable, sizeof kTable}, {0, 0, nullptr, 0}};
        static bool registered = false;
        // SetUp runs for each test but the registration lasts for the whole program, so it is done
        // only the first time.
        if (!registered) pm::res::RegisterModule(kOwnTable, entries);
        registered = true;
    }
};

TEST_F(Accel, KeysTranslateIntoTheirCommands) {
    // Beside each key that matches stand near misses that must not: a missing or additional
    // modifier, a key release, another letter. Letter case counts where the table has only one
    // form: Ctrl+d gives command 9, Ctrl+D nothing. F3 gives 7 and Shift+F3 gives 8, so the Shift
    // state picks the entry.
    const CharCase cases[] = {
        {"Alt+O", kFull, 406, KC_CHAR | KC_ALT, 'O', 0, WM_COMMAND, DID_OK},
        {"Alt+o", kFull, 406, KC_CHAR | KC_ALT, 'o', 0, WM_COMMAND, DID_OK},
        {"Alt+o with Shift held is still the character o", kFull, 407, KC_CHAR | KC_ALT | KC_SHIFT, 'o', 0, WM_COMMAND,
         DID_OK},
        {"o without Alt", kFull, 406, KC_CHAR, 'o', 0, 0, 0},
        {"Ctrl+Alt+o", kFull, 406, KC_CHAR | KC_ALT | KC_CTRL, 'o', 0, 0, 0},
        {"Alt+o released", kFull, 406, KC_CHAR | KC_ALT | KC_KEYUP, 'o', 0, 0, 0},
        {"Alt+p", kFull, 406, KC_CHAR | KC_ALT, 'p', 0, 0, 0},
        {"F3", kOwnTable, 1, KC_VIRTUALKEY, 0, VK_F3, WM_COMMAND, 7},
        {"Shift+F3", kOwnTable, 1, KC_VIRTUALKEY | KC_SHIFT, 0, VK_F3, WM_COMMAND, 8},
        {"Alt+F4 is a system command", kOwnTable, 1, KC_VIRTUALKEY | KC_ALT, 0, VK_F4, WM_SYSCOMMAND, SC_CLOSE},
        {"F4 alone", kOwnTable, 1, KC_VIRTUALKEY, 0, VK_F4, 0, 0},
        {"Ctrl+d", kOwnTable, 1, KC_CHAR | KC_CTRL, 'd', 0, WM_COMMAND, 9},
        {"Ctrl+D is another character", kOwnTable, 1, KC_CHAR | KC_CTRL, 'D', 0, 0, 0},
    };
    // Commands are expected at the frame's client, so hwndOwner needs a child with the id
    // FID_CLIENT. The key messages are addressed to it as if it had the focus.
    HWND hwndClient =
        WinCreateWindow(hwndOwner, "TestOwner", "", 0, 0, 0, 10, 10, hwndOwner, HWND_TOP, FID_CLIENT, nullptr, nullptr);
    ASSERT_NE(hwndClient, NULLHANDLE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HACCEL haccel = WinLoadAccelTable(hab, c.hmod, c.idTable);
        ASSERT_NE(haccel, NULLHANDLE);
        QMSG q{};
        q.hwnd = hwndClient;
        q.msg = WM_CHAR;
        // A repeat count of 1 and a scan code of 0; no case sets KC_SCANCODE, so matching rests on
        // the character or the virtual key.
        q.mp1 = MPFROMSH2CH(c.fs, 1, 0);
        q.mp2 = MPFROM2SHORT(c.chr, c.vk);
        // Rewrites q in place on a match. Alt+F4, for example, turns from WM_CHAR for the client
        // into WM_SYSCOMMAND for hwndOwner, with SC_CLOSE in mp1 and CMDSRC_ACCELERATOR in mp2.
        BOOL translated = WinTranslateAccel(hab, hwndOwner, haccel, &q);
        EXPECT_EQ(translated != FALSE, c.msg != 0);
        if (c.msg) {
            EXPECT_EQ(q.msg, c.msg);
            EXPECT_EQ(SHORT1FROMMP(q.mp1), c.cmd);
            EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_ACCELERATOR);
            // Commands go to the frame's client, system commands to the frame.
            EXPECT_EQ(q.hwnd, c.msg == WM_SYSCOMMAND ? hwndOwner : hwndClient);
        } else {
            EXPECT_EQ(q.msg, ULONG(WM_CHAR)) << "an untranslated message is left alone";
        }
        // Every row loads its own handle, so each must also be destroyed.
        EXPECT_TRUE(WinDestroyAccelTable(haccel));
    }
}

TEST_F(Accel, HandlesAreCheckedAndTablesAttachToWindows) {
    HACCEL haccel = WinLoadAccelTable(hab, kFull, 406);
    ASSERT_NE(haccel, NULLHANDLE);
    EXPECT_EQ(WinQueryAccelTable(hab, hwndOwner), NULLHANDLE);
    EXPECT_TRUE(WinSetAccelTable(hab, haccel, hwndOwner));
    EXPECT_EQ(WinQueryAccelTable(hab, hwndOwner), haccel);
    // With no window given, the table is attached to the queue. The same handle is now in both
    // places, and the single destroy below has to clear both.
    EXPECT_TRUE(WinSetAccelTable(hab, haccel, NULLHANDLE));
    EXPECT_EQ(WinQueryAccelTable(hab, NULLHANDLE), haccel);
    EXPECT_TRUE(WinDestroyAccelTable(haccel));
    EXPECT_EQ(WinQueryAccelTable(hab, hwndOwner), NULLHANDLE) << "a destroyed table is attached nowhere";
    EXPECT_EQ(WinQueryAccelTable(hab, NULLHANDLE), NULLHANDLE);
    EXPECT_FALSE(WinDestroyAccelTable(haccel)) << "a stale handle";
    QMSG q{};
    q.msg = WM_CHAR;
    // Alt+O is a key that table 406 does translate, so the refusal below can only come from the
    // destroyed handle.
    q.mp1 = MPFROMSH2CH(KC_CHAR | KC_ALT, 1, 0);
    q.mp2 = MPFROM2SHORT('O', 0);
    EXPECT_FALSE(WinTranslateAccel(hab, hwndOwner, haccel, &q));
    // Loads the same table again after the destroy. The new handle must differ, or the old one
    // would quietly refer to the new table; the attempt to attach the old one must therefore still
    // fail.
    HACCEL reused = WinLoadAccelTable(hab, kFull, 406);
    EXPECT_NE(reused, haccel) << "a slot reused gets a new generation";
    EXPECT_FALSE(WinSetAccelTable(hab, haccel, hwndOwner));
    WinDestroyAccelTable(reused);
    EXPECT_EQ(WinLoadAccelTable(hab, kFull, 999), NULLHANDLE);
    // Read straight after the failed load, since another call could replace the error.
    // ERRORIDERROR strips the severity and leaves the code.
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_RESOURCE_NOT_FOUND);
}

}  // namespace
