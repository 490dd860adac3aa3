/*
 * Exercises the Dos file calls (open, read, write, delete, copy, path information) against a
 * temporary prefix whose C: drive is a host directory. Each test prepares files through the host's
 * own file functions, makes the calls with OS/2 paths, then checks the return code and, where
 * something could have changed, the host files too. The fixture builds the prefix before each test
 * and afterwards clears the injected save fault, which outlives the call that sets it. The copy
 * tests therefore set a fault, copy, and clear it before going on.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "bsedos.h"
#include "dos/AtomicFile.h"
#include "platform/dos/TempPrefix.h"
#include "support/Watchdog.h"

namespace fs = std::filesystem;
using pm::test::ReadFile;
using pm::test::WriteFile;

namespace {

// Creates a missing file and opens an existing one with its contents kept; the log test depends on
// this when its second round finds the six bytes of the first.
constexpr ULONG kCreateOrOpen = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS;

// GoogleTest constructs a new fixture object for each test, so prefix_ and the files below it are
// not shared between tests.
class FilesTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test works with an unset c_.
    void SetUp() override {
        ASSERT_TRUE(pm::dos::EnsurePrefix());
        c_ = prefix_.Drive('C');
    }
    // Runs even when a failed ASSERT left the test between setting a fault and clearing it, so the
    // next test does not inherit a failing write or rename.
    void TearDown() override { pm::dos::SetSaveFaultForTesting(std::nullopt); }

    // Opens with an initial size of 0 and normal attributes. The action is handed back on failure
    // too, as 0 unless the call stored something. Callers start h at 0, since one of them decides
    // by it whether there is a handle to close.
    APIRET Open(PCSZ name, HFILE& h, ULONG flags, ULONG mode, ULONG* action = nullptr) {
        ULONG act = 0;
        const APIRET rc = DosOpen(name, &h, &act, 0, FILE_NORMAL, flags, mode, nullptr);
        if (action) *action = act;
        return rc;
    }

    pm::test::TempPrefix prefix_;
    // Host directory behind C:, used to prepare and inspect files without going through the calls
    // under test.
    fs::path c_;
};

}  // namespace

// The log file's road: create or open, move to the end, write, flush, close.
TEST_F(FilesTest, AppendingToALogFile) {
    // The first round creates the file and the second finds it, so one body covers both actions:
    // the end lies at 0, then at 6, and the final content is 12 bytes.
    for (int round = 0; round < 2; ++round) {
        HFILE h = 0;
        ULONG action = 0;
        ASSERT_EQ(Open("C:\\TAMRIND.LOG", h, kCreateOrOpen, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, &action),
                  (APIRET)NO_ERROR);
        EXPECT_EQ(action, round == 0 ? (ULONG)FILE_CREATED : (ULONG)FILE_EXISTED);
        // The 99 is a marker: the first round expects position 0, and a start value of 0 would
        // hide a call that never stored the position.
        ULONG pos = 99, written = 0;
        ASSERT_EQ(DosSetFilePtr(h, 0, FILE_END, &pos), (APIRET)NO_ERROR);
        EXPECT_EQ(pos, round == 0 ? 0u : 6u);
        ASSERT_EQ(DosWrite(h, "line\r\n", 6, &written), (APIRET)NO_ERROR);
        EXPECT_EQ(written, 6u);
        EXPECT_EQ(DosResetBuffer(h), (APIRET)NO_ERROR);
        char buf[4];
        ULONG got = 0;
        EXPECT_EQ(DosRead(h, buf, sizeof buf, &got), (APIRET)ERROR_ACCESS_DENIED) << "opened write-only";
        EXPECT_EQ(DosClose(h), (APIRET)NO_ERROR);
        // Nothing is opened between the two closes, so the number cannot have been given to
        // another file, and both the second close and the write must be refused.
        EXPECT_EQ(DosClose(h), (APIRET)ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosWrite(h, "x", 1, &written), (APIRET)ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(ReadFile(c_ / "TAMRIND.LOG"), "line\r\nline\r\n");
}

// Each row differs in the path, the action flags or the mode, and names the one code expected. An
// existing file refuses a pure create, and a mode without a share part is refused even for a file
// that could be opened.
TEST_F(FilesTest, OpenErrorsComeFromTheTable) {
    WriteFile(c_ / "ro.txt", "x");
    fs::permissions(c_ / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    struct Case {
        const char* name;
        ULONG flags, mode;
        APIRET rc;
    } const cases[] = {
        {"C:\\missing.txt", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE, ERROR_OPEN_FAILED},
        {"C:\\nodir\\x.txt", kCreateOrOpen, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, ERROR_PATH_NOT_FOUND},
        {"C:\\ro.txt", kCreateOrOpen, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, ERROR_ACCESS_DENIED},
        {"C:\\ro.txt", OPEN_ACTION_CREATE_IF_NEW, OPEN_SHARE_DENYNONE, ERROR_OPEN_FAILED},
        {"C:\\OS2", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE, ERROR_ACCESS_DENIED},
        {"C:\\a|b", kCreateOrOpen, OPEN_SHARE_DENYNONE, ERROR_INVALID_NAME},
        {"C:\\ro.txt", OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, ERROR_INVALID_PARAMETER},  // no share mode
    };
    for (const auto& c : cases) {
        HFILE h = 0;
        EXPECT_EQ(Open(c.name, h, c.flags, c.mode), c.rc) << c.name;
    }
    // The counterpart to the refusals: the same read-only file opens when neither writing nor
    // creation is asked for, so the rows above failed because of their requests.
    HFILE h = 0;
    EXPECT_EQ(Open("C:\\ro.txt", h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE), (APIRET)NO_ERROR);
    DosClose(h);
}

// Sharing is checked both ways. In the fourth row the first handle denies nothing but writes, so a
// second one denying writes is refused; in the fifth the first denies reading, and a second that
// only writes is let in.
TEST_F(FilesTest, ShareModesBetweenHandles) {
    WriteFile(c_ / "shared.txt", "abc");
    struct Case {
        ULONG firstMode, secondMode;
        APIRET rc;
    } const cases[] = {
        {OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY,
         ERROR_SHARING_VIOLATION},
        {OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, NO_ERROR},
        {OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READONLY, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY,
         ERROR_SHARING_VIOLATION},
        {OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY,
         ERROR_SHARING_VIOLATION},
        {OPEN_SHARE_DENYREAD | OPEN_ACCESS_WRITEONLY, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, NO_ERROR},
    };
    for (const auto& c : cases) {
        HFILE first = 0, second = 0;
        ASSERT_EQ(Open("C:\\shared.txt", first, OPEN_ACTION_OPEN_IF_EXISTS, c.firstMode), (APIRET)NO_ERROR);
        // The second open spells the path in another case, so the conflict is found only if both
        // spellings lead to the same file.
        EXPECT_EQ(Open("c:\\SHARED.TXT", second, OPEN_ACTION_OPEN_IF_EXISTS, c.secondMode), c.rc)
            << std::hex << c.firstMode << " then " << c.secondMode;
        if (c.rc == NO_ERROR) DosClose(second);
        // By now the second handle is closed or was never opened, so the first alone must block
        // the delete, whatever its share mode.
        EXPECT_EQ(DosDelete("C:\\shared.txt"), (APIRET)ERROR_SHARING_VIOLATION) << "open files stay";
        DosClose(first);
    }
    // DCPY_EXISTING allows a target to be replaced, but does not override a handle that denies
    // writing to it.
    HFILE h = 0;
    ASSERT_EQ(Open("C:\\shared.txt", h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYWRITE), (APIRET)NO_ERROR);
    WriteFile(c_ / "new.txt", "new");
    EXPECT_EQ(DosCopy("C:\\new.txt", "C:\\shared.txt", DCPY_EXISTING), (APIRET)ERROR_SHARING_VIOLATION);
    DosClose(h);
}

TEST_F(FilesTest, DeleteRemovesOnlyWhatItMay) {
    WriteFile(c_ / "Gone.bmp", "x");
    EXPECT_EQ(DosDelete("c:\\gone.BMP"), (APIRET)NO_ERROR);
    EXPECT_FALSE(fs::exists(c_ / "Gone.bmp"));
    EXPECT_EQ(DosDelete("C:\\gone.bmp"), (APIRET)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosDelete("C:\\nodir\\gone.bmp"), (APIRET)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosDelete("C:\\OS2"), (APIRET)ERROR_ACCESS_DENIED);
    WriteFile(c_ / "ro.bmp", "x");
    // POSIX unlink goes by the permissions of the directory, not of the file, so the refusal has
    // to come from a check of the file's own write permission.
    fs::permissions(c_ / "ro.bmp", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(DosDelete("C:\\ro.bmp"), (APIRET)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(fs::exists(c_ / "ro.bmp"));
}

TEST_F(FilesTest, CopyReplacesTheTargetWholeOrNotAtAll) {
    WriteFile(c_ / "Sunset.bmp", "new picture");
    WriteFile(c_ / "OS2" / "BITMAP" / "TAMRIND.BMP", "old");
    EXPECT_EQ(DosCopy("C:\\sunset.bmp", "C:\\OS2\\BITMAP\\TAMRIND.BMP", 0), (APIRET)ERROR_ACCESS_DENIED)
        << "an existing target needs DCPY_EXISTING";
    // The first fault lets 4 of the 11 bytes of "new picture" through; the second strikes at the
    // rename, after the data was written. Either way the target must still read "old".
    for (const pm::dos::SaveFault fault :
         {pm::dos::SaveFault{pm::dos::SaveStep::Write, 4}, pm::dos::SaveFault{pm::dos::SaveStep::Rename, 0}}) {
        pm::dos::SetSaveFaultForTesting(fault);
        EXPECT_NE(DosCopy("C:\\sunset.bmp", "C:\\OS2\\BITMAP\\TAMRIND.BMP", DCPY_EXISTING), (APIRET)NO_ERROR);
        EXPECT_EQ(ReadFile(c_ / "OS2" / "BITMAP" / "TAMRIND.BMP"), "old");
    }
    pm::dos::SetSaveFaultForTesting(std::nullopt);
    // The one entry is TAMRIND.BMP itself. The count holds only while nothing else is put in this
    // folder, so adding a file to it means changing the number.
    EXPECT_EQ(std::distance(fs::directory_iterator(c_ / "OS2" / "BITMAP"), fs::directory_iterator()), 1)
        << "no temporary file is left";
    ASSERT_EQ(DosCopy("C:\\sunset.bmp", "C:\\OS2\\BITMAP\\TAMRIND.BMP", DCPY_EXISTING), (APIRET)NO_ERROR);
    EXPECT_EQ(ReadFile(c_ / "OS2" / "BITMAP" / "TAMRIND.BMP"), "new picture");
    // Flags of 0 are enough because OS2 holds no file of that name yet. The copy takes the name as
    // stored, Sunset.bmp, not as spelled in the call.
    ASSERT_EQ(DosCopy("C:\\sunset.bmp", "C:\\OS2", 0), (APIRET)NO_ERROR) << "into a folder, keeping the name";
    EXPECT_EQ(ReadFile(c_ / "OS2" / "Sunset.bmp"), "new picture");

    EXPECT_EQ(DosCopy("C:\\missing.bmp", "C:\\x.bmp", DCPY_EXISTING), (APIRET)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosCopy("C:\\sunset.bmp", "C:\\nodir\\x.bmp", DCPY_EXISTING), (APIRET)ERROR_PATH_NOT_FOUND);
    // DCPY_EXISTING does not cover a read-only target. As with delete, a rename on the host would
    // not object, so the copy must look at the permission itself.
    fs::permissions(c_ / "OS2" / "BITMAP" / "TAMRIND.BMP", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(DosCopy("C:\\sunset.bmp", "C:\\OS2\\BITMAP\\TAMRIND.BMP", DCPY_EXISTING), (APIRET)ERROR_ACCESS_DENIED);
}

// The copy goes in pieces whose writing to the disk starts as each is
// there: a file of any length arrives byte for byte, copied in the kernel or
// through the buffer, and a failure after some pieces leaves the old target.
TEST_F(FilesTest, CopiesInPiecesArriveWholeAndFailWhole) {
    // 2 << 20 is 2097152 bytes. The sizes below fall on this boundary, one byte past it, and three
    // bytes past twice its length.
    constexpr size_t kPiece = size_t(2) << 20;
    const fs::path target = c_ / "OS2" / "BITMAP" / "TAMRIND.BMP";
    WriteFile(target, "old");
    // A row with failAfter must also set buffered, because the fault is installed only for
    // buffered rows; without it the copy would succeed and the row would fail.
    struct Case {
        size_t size;
        std::optional<size_t> failAfter;  // bytes that reach the file before a write fails
        bool buffered;                    // through the buffer instead of in the kernel
    };
    // The last two rows fail 5 bytes into the second piece and exactly at the end of the first,
    // with one byte still to write.
    const Case cases[] = {{0, {}, false},
                          {1, {}, false},
                          {kPiece, {}, false},
                          {kPiece + 1, {}, false},
                          {2 * kPiece + 3, {}, true},
                          {2 * kPiece + 3, kPiece + 5, true},
                          {kPiece + 1, kPiece, true}};
    for (const Case& c : cases) {
        // A row without a planned failure also prints 0 here.
        SCOPED_TRACE(testing::Message() << c.size << " bytes, failing after " << c.failAfter.value_or(0)
                                        << (c.buffered ? ", buffered" : ""));
        std::string content(c.size, '\0');
        // Gives each byte a value computed from its index, the same on every run: byte 0 is 0, and
        // byte 1 is 2654435761 >> 13 = 324027, whose low eight bits are 187.
        for (size_t i = 0; i < c.size; ++i) content[i] = char((i * 2654435761u) >> 13);
        WriteFile(c_ / "big.bmp", content);
        // The target is not reset between rows, so what has to survive a failure is whatever the
        // last successful row left there.
        const std::string before = ReadFile(target);
        // A write budget sends the copy through the buffer; one larger than
        // the file lets it through whole.
        if (c.buffered)
            pm::dos::SetSaveFaultForTesting(pm::dos::SaveFault{pm::dos::SaveStep::Write, c.failAfter.value_or(c.size)});
        const APIRET rc = DosCopy("C:\\big.bmp", "C:\\OS2\\BITMAP\\TAMRIND.BMP", DCPY_EXISTING);
        // Cleared before anything is checked, so the write budget cannot reach a later row.
        pm::dos::SetSaveFaultForTesting(std::nullopt);
        if (c.failAfter) {
            EXPECT_NE(rc, (APIRET)NO_ERROR);
            // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both strings,
            // which run to megabytes of binary data.
            EXPECT_TRUE(ReadFile(target) == before) << "the old target is whole";
        } else {
            EXPECT_EQ(rc, (APIRET)NO_ERROR);
            EXPECT_TRUE(ReadFile(target) == content) << "the copy is the source, byte for byte";
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(c_ / "OS2" / "BITMAP"), fs::directory_iterator()), 1)
            << "no temporary file is left";
    }
}

// What is not a regular file (a FIFO nobody writes, a socket, a device) is
// refused at once, as a file that may not be opened, and a copy into it is
// refused too: nothing waits for a partner that never comes.
TEST_F(FilesTest, FifosSocketsAndDevicesAreRefusedWithoutWaiting) {
    // Opening a FIFO for reading normally blocks until a writer comes, so a regression would hang
    // rather than fail. The watchdog is therefore in place before the first open.
    pm::test::Watchdog watchdog(20, "an open waited on a FIFO");
    ASSERT_EQ(::mkfifo((c_ / "P.BMP").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (c_ / "S.BMP").string();
    // A socket address holds only a short path. The strict comparison leaves room for the
    // terminating zero, which the zeroed addr supplies.
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    sockPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The link stands in for a device node, which takes privileges to create. Reading /dev/zero
    // never reaches an end, so a copy that accepted it would not finish.
    ASSERT_EQ(::symlink("/dev/zero", (c_ / "Z.BMP").c_str()), 0);
    WriteFile(c_ / "OS2" / "BITMAP" / "TAMRIND.BMP", "old");
    WriteFile(c_ / "plain.bmp", "plain");
    for (const char* name : {"C:\\P.BMP", "C:\\S.BMP", "C:\\Z.BMP"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DosCopy(name, "C:\\OS2\\BITMAP\\TAMRIND.BMP", DCPY_EXISTING), (APIRET)ERROR_ACCESS_DENIED);
        EXPECT_EQ(ReadFile(c_ / "OS2" / "BITMAP" / "TAMRIND.BMP"), "old");
        HFILE h = 0;
        EXPECT_EQ(Open(name, h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY),
                  (APIRET)ERROR_ACCESS_DENIED);
        EXPECT_EQ(Open(name, h, kCreateOrOpen, OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY),
                  (APIRET)ERROR_ACCESS_DENIED);
        EXPECT_EQ(DosCopy("C:\\plain.bmp", name, DCPY_EXISTING | DCPY_APPEND), (APIRET)ERROR_ACCESS_DENIED);
    }
    ::close(sock);
    // A copy that renamed a finished temporary file onto the target would leave a regular file
    // here.
    struct stat st {};
    ASSERT_EQ(::stat((c_ / "P.BMP").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

// Path information: what a query reports, what a set changes (attributes,
// a given time) and leaves (times given as zeros), and the refusals.
TEST_F(FilesTest, PathInfoReportsAndChangesAttributesAndTimes) {
    WriteFile(c_ / "PIC.BMP", "twelve bytes");
    fs::create_directories(c_ / "DIR");
    FILESTATUS3 fs3{};
    ASSERT_EQ(DosQueryPathInfo("C:\\PIC.BMP", FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
    EXPECT_EQ(fs3.cbFile, 12u);
    EXPECT_EQ(fs3.attrFile, ULONG{FILE_ARCHIVED});
    ASSERT_EQ(DosQueryPathInfo("C:\\DIR", FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
    EXPECT_TRUE(fs3.attrFile & FILE_DIRECTORY);

    // Read-only on, then off again; the write time untouched by either.
    const auto written = fs::last_write_time(c_ / "PIC.BMP");
    // The order matters: the second pass makes the file writable again for the steps below. The
    // times in set stay zero, which asks for them to be left alone.
    for (ULONG attr : {ULONG{FILE_READONLY | FILE_ARCHIVED}, ULONG{FILE_ARCHIVED}}) {
        SCOPED_TRACE(attr);
        FILESTATUS3 set{};
        set.attrFile = attr;
        ASSERT_EQ(DosSetPathInfo("C:\\PIC.BMP", FIL_STANDARD, &set, sizeof set, 0), NO_ERROR);
        ASSERT_EQ(DosQueryPathInfo("C:\\PIC.BMP", FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
        EXPECT_EQ(fs3.attrFile, attr);
        EXPECT_EQ(fs::last_write_time(c_ / "PIC.BMP"), written);
        HFILE h = 0;
        EXPECT_EQ(Open("C:\\PIC.BMP", h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE),
                  (attr & FILE_READONLY) ? APIRET{ERROR_ACCESS_DENIED} : APIRET{NO_ERROR});
        // On the read-only pass the open is refused and h is still 0, so there is nothing to
        // close.
        if (h) DosClose(h);
    }

    // A write time given is taken, to OS/2's two seconds.
    FILESTATUS3 set{};
    // Years count from 1980, so 1993 is stored as 13, and seconds are stored halved, so 21 means
    // 42: the time set is 09:05:42.
    set.fdateLastWrite.year = 1993 - 1980;
    set.fdateLastWrite.month = 3;
    set.fdateLastWrite.day = 7;
    set.ftimeLastWrite.hours = 9;
    set.ftimeLastWrite.minutes = 5;
    set.ftimeLastWrite.twosecs = 21;
    // Attributes are taken from the same structure as the time, so the archived flag has to be
    // repeated to be kept.
    set.attrFile = FILE_ARCHIVED;
    ASSERT_EQ(DosSetPathInfo("C:\\PIC.BMP", FIL_STANDARD, &set, sizeof set, 0), NO_ERROR);
    ASSERT_EQ(DosQueryPathInfo("C:\\PIC.BMP", FIL_STANDARD, &fs3, sizeof fs3), NO_ERROR);
    EXPECT_EQ(fs3.fdateLastWrite.year, 13u);
    EXPECT_EQ(fs3.fdateLastWrite.month, 3u);
    EXPECT_EQ(fs3.fdateLastWrite.day, 7u);
    EXPECT_EQ(fs3.ftimeLastWrite.hours, 9u);
    EXPECT_EQ(fs3.ftimeLastWrite.minutes, 5u);
    EXPECT_EQ(fs3.ftimeLastWrite.twosecs, 21u);

    HFILE h = 0;
    // Held open through the whole table for its last row: a query of an open file works, while a
    // set meets a sharing violation even though this handle denies nothing.
    ASSERT_EQ(Open("C:\\PIC.BMP", h, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
    // Every row gives the expected result of a query and of a set, which part ways in the last
    // two: the attribute value 0x0100 and the open file trouble only the set.
    const struct {
        PCSZ path;
        ULONG level;
        ULONG cb;
        ULONG attr;
        APIRET query, set;
    } refusals[] = {
        {"C:\\NONE.BMP", FIL_STANDARD, sizeof(FILESTATUS3), FILE_ARCHIVED, ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
        {"C:\\NODIR\\A.BMP", FIL_STANDARD, sizeof(FILESTATUS3), FILE_ARCHIVED, ERROR_PATH_NOT_FOUND,
         ERROR_PATH_NOT_FOUND},
        {"C:\\DIR", FIL_STANDARD, sizeof(FILESTATUS3) - 1, FILE_ARCHIVED, ERROR_BUFFER_OVERFLOW, ERROR_BUFFER_OVERFLOW},
        {"C:\\DIR", 7, sizeof(FILESTATUS3), FILE_ARCHIVED, ERROR_INVALID_LEVEL, ERROR_INVALID_LEVEL},
        {"C:\\DIR", FIL_STANDARD, sizeof(FILESTATUS3), 0x0100, NO_ERROR, ERROR_ACCESS_DENIED},
        {"C:\\PIC.BMP", FIL_STANDARD, sizeof(FILESTATUS3), FILE_ARCHIVED, NO_ERROR, ERROR_SHARING_VIOLATION},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.path);
        FILESTATUS3 buf{};
        EXPECT_EQ(DosQueryPathInfo(r.path, r.level, &buf, r.cb), r.query);
        // Cleared so that the times the query filled in are not passed on to the set.
        buf = FILESTATUS3{};
        buf.attrFile = r.attr;
        EXPECT_EQ(DosSetPathInfo(r.path, r.level, &buf, r.cb, 0), r.set);
    }
    DosClose(h);
}
