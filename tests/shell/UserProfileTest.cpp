// The stored block: defaults, short and damaged blocks, and a block written
// by the stand-alone build, read through LoadUserProfile and written back by
// SaveUserProfile.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/dos/TempPrefix.h"
#include "tamrind.h"

#include "support/StoredSettings.h"

namespace {

// The helpers below reach the profile through this path, which lies under the temporary tree's
// drive C, so a test needs a live TempPrefix before it calls them.
PCSZ const kProfile = "C:\\OS2\\TEST.INI";

// A failed ASSERT here returns from this helper only: the failure is recorded, but the calling
// test goes on.
void StoreProfilePath() { ASSERT_TRUE(pm::test::StoreProfilePath(kProfile)); }

void StoreBlock(const void* pb, ULONG cb) { pm::test::StoreBlockBytes(pb, cb, kProfile); }

std::string ReadBlock() { return pm::test::ReadBlockBytes(kProfile); }

// A block as another writer might leave it: every byte set.
UserProfile FilledBlock() {
    UserProfile up;
    // The fill leaves the text fields without a terminating zero, so code that reads them must set
    // a bound of its own.
    std::memset(&up, 'x', sizeof up);
    up.fTimed = 1;
    up.cTimeoutMinutes = 7;
    // Every bit above the low byte is set next to OPT_LOG, to show that loading does not mask the
    // options.
    up.flOptions = 0xFFFFFF00u | OPT_LOG;
    up.idDecompressor = ID_DECOMP_PKUNZIP2;
    up.usReserved = 0xBEEF;
    return up;
}

// Stores a whole block from another process, as a second instance does.
void StoreBlockFromAnotherProcess(const UserProfile& up) {
    // The child inherits the parent's temporary prefix, so the same OS/2 path leads to the same
    // file there.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child reports through its exit status alone, since a test failure recorded in its
        // copy of memory would never reach the parent. Leaving by _exit keeps it from running the
        // parent's exit handlers or the rest of the test.
        const HINI hini = PrfOpenProfile(NULLHANDLE, kProfile);
        ::_exit(hini && PrfWriteProfileData(hini, "Tamrind", "User Profile Information", (PVOID)&up, sizeof up) ? 0
                                                                                                                : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED comes first and a child
    // killed by a signal counts as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process did not store its block";
}

TEST(UserProfile, DefaultsOnTheBootDriveWhenNothingIsStored) {
    // The boot drive is D while the profile itself stays on C, so a D in the paths below can come
    // only from the boot drive.
    pm::test::TempPrefix prefix("boot_drive = D\n");
    StoreProfilePath();
    AppState state{};
    LoadUserProfile(&state);
    EXPECT_STREQ(state.szFileSpec, "*.BMP");
    EXPECT_STREQ(state.szWorkplace, "D:\\");
    EXPECT_STREQ(state.szTarget, "D:\\OS2\\BITMAP\\TAMRIND.BMP");
    EXPECT_STREQ(state.szDefaultProfilePath, "D:\\OS2\\TAMRIND.INI");
    EXPECT_EQ(state.fTimed, 0u);
    EXPECT_EQ(state.cTimeoutMinutes, 15u);
    EXPECT_EQ(state.flOptions, 0u);
    EXPECT_EQ(state.idDecompressor, ID_DECOMP_NONE);
    // The explicit length compares all 128 bytes; a string comparison would stop at the first
    // zero.
    EXPECT_EQ(std::string(state.szDesktopNameV1, 128), std::string(128, '\0'));
    EXPECT_EQ(state.fFirstRun, 0u);
}

TEST(UserProfile, ShortBlockOverwritesOnlyItsBytes) {
    pm::test::TempPrefix prefix;
    StoreProfilePath();
    // The 14 bytes are the 13 characters of the text and its terminator, so the block ends inside
    // the first field and the later fields must keep their defaults.
    StoreBlock("E:\\PICS\\*.BMP", 14);
    AppState state{};
    LoadUserProfile(&state);
    EXPECT_STREQ(state.szFileSpec, "E:\\PICS\\*.BMP");
    EXPECT_STREQ(state.szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
    EXPECT_EQ(state.cTimeoutMinutes, 15u);
}

TEST(UserProfile, BlockOfTheStandAloneBuildComesBackUnchanged) {
    pm::test::TempPrefix prefix;
    StoreProfilePath();
    UserProfile up{};
    std::strcpy(up.szFileSpec, "C:\\BITMAPS\\*.BMP");
    std::strcpy(up.szWorkplace, "C:\\");
    std::strcpy(up.szTarget, "C:\\OS2\\BITMAP\\TAMRIND.BMP");
    up.cTimeoutMinutes = 30;
    std::strcpy(up.szDesktopNameV1, "OS/2 2.0 Desktop");
    // The title has 16 characters and a terminator, so the fill starts at byte 17 and covers the
    // remaining 111 bytes of the field.
    std::memset(up.szDesktopNameV1 + 17, 0x5A, 128 - 17);  // bytes after the terminator too
    // The extra bit beside the option must come back as well, so saving may not drop bits it was
    // not asked to change.
    up.flOptions = OPT_ONLY_ON_LOCKUP | 0x100;
    up.idDecompressor = ID_DECOMP_UNSQZ2;
    StoreBlock(&up, sizeof up);

    AppState state{};
    LoadUserProfile(&state);
    ASSERT_TRUE(SaveUserProfile(&state));
    // The profile is still open after the save; the test closes it before it reads the block back.
    PrfCloseProfile(state.hini);
    EXPECT_EQ(ReadBlock(), std::string((const char*)&up, sizeof up));
}

TEST(UserProfile, DamagedBlockIsMendedAndTheRestKept) {
    // 1 and 60 are the ends of the accepted range and stay as they are; 0, 61 and the largest
    // value lie outside it and become the default of 15.
    struct Case {
        ULONG cTimeout;
        ULONG cExpected;
    } cases[] = {{0, 15}, {1, 1}, {60, 60}, {61, 15}, {0xFFFFFFFFu, 15}};
    for (const Case& c : cases) {
        pm::test::TempPrefix prefix;
        StoreProfilePath();
        UserProfile up = FilledBlock();
        up.cTimeoutMinutes = c.cTimeout;
        StoreBlock(&up, sizeof up);

        AppState state{};
        LoadUserProfile(&state);
        EXPECT_EQ(state.cTimeoutMinutes, c.cExpected) << c.cTimeout;
        // The stored field had no terminator. Loading ends the text at the last of its 128 bytes,
        // which leaves 127 of the x's.
        EXPECT_EQ(std::string(state.szFileSpec), std::string(127, 'x'));
        EXPECT_EQ(std::string(state.szTarget), std::string(127, 'x'));
        // The typed title is not this build's: it stays byte for byte.
        EXPECT_EQ(std::string(state.szDesktopNameV1, 128), std::string(128, 'x'));
        EXPECT_EQ(state.flOptions, 0xFFFFFF00u | OPT_LOG);
        EXPECT_EQ(state.idDecompressor, ID_DECOMP_PKUNZIP2);
        EXPECT_EQ(state.usReserved, 0xBEEF);
        PrfCloseProfile(state.hini);
    }
}

// Another process stored the block while this one ran (a second instance
// that ended first): this one's end keeps every field it did not change
// itself, and of a field both changed, its own.
TEST(UserProfile, FieldsAnotherProcessStoredMeanwhileAreKept) {
    pm::test::TempPrefix prefix;
    StoreProfilePath();
    UserProfile up = pm::test::DefaultBlock("C:\\BITMAPS\\*.BMP", OPT_ONLY_ON_LOCKUP);
    StoreBlock(&up, sizeof up);
    AppState state{};
    // This load must come before the other process stores: the block as read here is what tells
    // this process's changes from the other's.
    ASSERT_TRUE(LoadUserProfile(&state));

    UserProfile other = up;
    std::strcpy(other.szFileSpec, "D:\\PHOTOS\\*.BMP");
    std::strcpy(other.szTarget, "C:\\OTHER.BMP");
    other.fTimed = 1;
    other.cTimeoutMinutes = 5;
    other.flOptions = OPT_ONLY_ON_LOCKUP | OPT_LOG;
    StoreBlockFromAnotherProcess(other);

    // Both processes changed the target, so this one's text wins. The workplace below was changed
    // here alone, and the file name pattern, timer flag and minutes only by the other process.
    std::strcpy(state.szTarget, "C:\\MINE.BMP");
    std::strcpy(state.szWorkplace, "D:\\");
    // Options merge bit by bit: both began with OPT_ONLY_ON_LOCKUP, the other added OPT_LOG and
    // this one adds OPT_SHUFFLE, so all three are stored.
    state.flOptions = OPT_ONLY_ON_LOCKUP | OPT_SHUFFLE;
    ASSERT_TRUE(SaveUserProfile(&state));
    PrfCloseProfile(state.hini);

    UserProfile stored{};
    ASSERT_TRUE(pm::test::ReadBlock(kProfile, &stored));
    EXPECT_STREQ(stored.szFileSpec, "D:\\PHOTOS\\*.BMP");
    EXPECT_STREQ(stored.szTarget, "C:\\MINE.BMP");
    EXPECT_STREQ(stored.szWorkplace, "D:\\");
    EXPECT_EQ(stored.fTimed, 1u);
    EXPECT_EQ(stored.cTimeoutMinutes, 5u);
    EXPECT_EQ(stored.flOptions, (ULONG)(OPT_ONLY_ON_LOCKUP | OPT_LOG | OPT_SHUFFLE));
}

TEST(UserProfile, DamagedProfileFileLeavesDefaultsAndIsNotOverwritten) {
    pm::test::TempPrefix prefix;
    StoreProfilePath();
    static const char kDamaged[] = "\xff\xff\xff\xff\x14\0\0\0 this is not a profile";
    // The length is given because the bytes contain zeros, which would cut a plain C string short;
    // the one taken off is the literal's own terminator.
    const std::string damaged(kDamaged, sizeof kDamaged - 1);
    pm::test::WriteFile(prefix.Drive('C') / "OS2" / "TEST.INI", damaged);
    AppState state{};
    LoadUserProfile(&state);
    EXPECT_EQ(state.hini, NULLHANDLE);
    EXPECT_STREQ(state.szFileSpec, "*.BMP");
    // With no open profile the save must report failure and leave the file alone, so the damaged
    // bytes can be compared unchanged below.
    EXPECT_FALSE(SaveUserProfile(&state));
    EXPECT_EQ(pm::test::ReadFile(prefix.Drive('C') / "OS2" / "TEST.INI"), damaged);
}

// ---------------------------------------------------------------- the table of the block's fields

// A value of the field's kind, written into the field's bytes.
void SetField(UserProfile* pBlock, const StoredField& f, PCSZ pszText, ULONG ulValue) {
    PBYTE const pb = (PBYTE)pBlock + f.ib;
    if (f.kind == SK_TEXT || f.kind == SK_BOOT_PATH || f.kind == SK_TITLE) {
        // Clearing the whole field first leaves no remains of a longer old text, which matters
        // because the merge test compares fields byte for byte.
        std::memset(pb, 0, f.cb);
        std::snprintf((PSZ)pb, f.cb, "%s", pszText);
    } else if (f.cb == sizeof(USHORT)) {
        // The value is narrowed before the copy, so that the two bytes copied hold the number
        // whatever the byte order.
        const USHORT us = (USHORT)ulValue;
        std::memcpy(pb, &us, sizeof us);
    } else {
        // This branch writes a full ULONG, so a numeric field that is not USHORT-sized must have
        // exactly that size. The text argument is not used for numeric kinds and may be null.
        std::memcpy(pb, &ulValue, sizeof ulValue);
    }
}

// Takes the field's full width, including bytes after a text's terminator.
std::string FieldBytes(const UserProfile& block, const StoredField& f) {
    return std::string((const char*)&block + f.ib, f.cb);
}

// Another process changes one field while this one runs, and this one
// changes it too or leaves it: for every row of the table, the end keeps
// this process's own change, else the other's, and every other field as
// this process had it (its own change of another field included).
TEST(StoredBlockTable, EveryFieldIsMergedWithWhatAnotherProcessStored) {
    // The table ends at a row whose name is null, so a new row is tested without a change here.
    for (const StoredField* pf = kStoredFields; pf->pszName; ++pf) {
        // The field after it (or before the last) is changed by this process alone.
        const StoredField& other = pf[1].pszName ? pf[1] : kStoredFields[0];
        for (const bool fMineToo : {false, true}) {
            SCOPED_TRACE(std::string(pf->pszName) + (fMineToo ? ", changed by both" : ", changed by the other"));
            // A fresh prefix for each round keeps one round's stored block out of the next.
            pm::test::TempPrefix prefix;
            StoreProfilePath();
            const UserProfile up = pm::test::DefaultBlock();
            StoreBlock(&up, sizeof up);
            AppState state{};
            ASSERT_TRUE(LoadUserProfile(&state));

            UserProfile theirs = up;
            // The numbers 5, 7 and 9 used in this test differ from one another and lie within 1 to
            // 60, so a minutes field is not reset to its default.
            SetField(&theirs, *pf, "D:\\THEIRS", pf->kind == SK_BITS ? OPT_LOG : 5);
            StoreBlockFromAnotherProcess(theirs);

            UserProfile expected = theirs;
            // AppState converts to its UserProfile base here, so the row's offset applies to the
            // running state just as to a plain block.
            if (fMineToo) SetField(&state, *pf, "D:\\MINE", pf->kind == SK_BITS ? OPT_SHUFFLE : 7);
            // For the last row, the neighbour is the first row of the table. The same change goes
            // into the expected block, since nobody else touched that field.
            SetField(&state, other, "D:\\MINE.BMP", other.kind == SK_BITS ? OPT_SHUFFLE : 9);
            SetField(&expected, other, "D:\\MINE.BMP", other.kind == SK_BITS ? OPT_SHUFFLE : 9);
            if (fMineToo) {
                // Where both changed a number, this process's 7 replaces the other's 5; option
                // bits are combined instead, so OPT_LOG and OPT_SHUFFLE both stay.
                if (pf->kind == SK_BITS)
                    SetField(&expected, *pf, nullptr, OPT_LOG | OPT_SHUFFLE);  // each its own bit
                else
                    SetField(&expected, *pf, "D:\\MINE", 7);
            }
            ASSERT_TRUE(SaveUserProfile(&state));
            PrfCloseProfile(state.hini);

            UserProfile stored{};
            ASSERT_TRUE(pm::test::ReadBlock(kProfile, &stored));
            for (const StoredField* pg = kStoredFields; pg->pszName; ++pg)
                EXPECT_EQ(FieldBytes(stored, *pg), FieldBytes(expected, *pg)) << pg->pszName;
        }
    }
}

TEST(StoredBlockTable, AppStateBeginsWithTheBlock) {
    AppState state{};
    EXPECT_EQ((void*)(UserProfile*)&state, (void*)&state);
    // The first field after the block must start exactly at CB_USERPROFILE, with no padding or new
    // member between; fields added to the state belong after the block.
    EXPECT_EQ((PBYTE)&state.hini - (PBYTE)&state, CB_USERPROFILE);
}

// The table of docs/settings.md, as the rows give it.
std::string DocumentedTable() {
    std::string s = "| field | offset | size | kind | default | holds |\n|---|---|---|---|---|---|\n";
    for (const StoredField* pf = kStoredFields; pf->pszName; ++pf) {
        std::string kind, value;
        // There is no default case: a new kind needs its own case here, or its row comes out with
        // empty kind and default columns.
        switch (pf->kind) {
        case SK_TEXT:
            kind = "text";
            value = std::string("`") + pf->pszDefault + "`";
            break;
        case SK_BOOT_PATH:
            kind = "path";
            value = std::string("`") + pf->pszDefault + "`, on the boot drive";
            break;
        case SK_TITLE:
            kind = "typed title";
            value = "zeros; the build's typed title where it has one";
            break;
        case SK_NUMBER:
            kind = "number";
            value = std::to_string(pf->ulDefault);
            break;
        case SK_MINUTES:
            kind = "minutes, 1 to 60";
            value = std::to_string(pf->ulDefault);
            break;
        case SK_BITS:
            kind = "bits, merged one by one";
            value = std::to_string(pf->ulDefault);
            break;
        }
        // Spacing and column order are part of the result, because the documentation is compared
        // with this text character by character.
        s += std::string("| `") + pf->pszName + "` | " + std::to_string(pf->ib) + " | " + std::to_string(pf->cb) +
             " | " + kind + " | " + value + " | " + pf->pszMeaning + " |\n";
    }
    return s;
}

TEST(StoredBlockTable, DocumentationShowsTheTable) {
    const std::string doc = pm::test::ReadFile(std::string(TAMRIND_SOURCE_DIR) + "/docs/settings.md");
    // The marker includes its line end, so the table must begin on the very next line of the
    // document.
    const std::string kBegin = "<!-- the stored block's fields: made from kStoredFields -->\n";
    const size_t at = doc.find(kBegin);
    // This must stop the test, as the offset below is meaningless when the marker was not found.
    ASSERT_NE(at, std::string::npos) << "docs/settings.md has no table of the stored block";
    const std::string table = DocumentedTable();
    // Only as many characters as the generated table has are compared, so text after it is free.
    // When a row changes, the failure message prints the whole table to put into the document.
    EXPECT_EQ(doc.substr(at + kBegin.size(), table.size()), table) << "docs/settings.md should show:\n" << table;
}

}  // namespace
