#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "bsedos.h"
#include "pmwin.h"
#include "dos/Environment.h"
#include "platform/dos/TempPrefix.h"

// The process block describes this process as OS/2 does: its ids, its
// command line (name, zero, arguments, two zeros) and its environment block.
TEST(InfoBlocks, TheProcessBlockDescribesThisProcess) {
    pm::test::TempPrefix prefix;
    PTIB ptib = nullptr;
    PPIB ppib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&ptib, &ppib), (APIRET)NO_ERROR);
    ASSERT_NE(ppib, nullptr);
    EXPECT_EQ(ppib->pib_ulpid, ULONG(::getpid()));
    EXPECT_EQ(ppib->pib_ulppid, ULONG(::getppid()));

    const char* cmd = ppib->pib_pchcmd;
    const std::string program = cmd;
    EXPECT_NE(program.find("test_dos"), std::string::npos) << program;
    const std::string args = cmd + program.size() + 1;
    EXPECT_EQ(cmd[program.size() + 1 + args.size() + 1], '\0') << "the arguments end with two zeros";

    const std::string env = pm::dos::EnvironmentBlock();
    EXPECT_EQ(std::string(ppib->pib_pchenv, env.size()), env);

    PPIB again = nullptr;
    DosGetInfoBlocks(nullptr, &again);
    EXPECT_EQ(again, ppib) << "one block for the life of the process";
}

// Thread blocks are the calling thread's: the first thread is 1, another
// thread has an ordinal of its own.
TEST(InfoBlocks, EachThreadHasItsOwnBlockAndOrdinal) {
    PTIB mine = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&mine, nullptr), (APIRET)NO_ERROR);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->tib_ptib2, nullptr);
    EXPECT_EQ(mine->tib_ptib2->tib2_ultid, 1u);
    EXPECT_EQ(mine->tib_ordinal, 1u);
    PTIB other = nullptr;
    ULONG otherId = 0;
    std::thread([&] {
        DosGetInfoBlocks(&other, nullptr);
        otherId = other->tib_ptib2->tib2_ultid;
    }).join();
    EXPECT_NE(other, mine);
    EXPECT_GT(otherId, 1u);
}

// A process of the window system reports itself as a PM program.
TEST(InfoBlocks, AProgramOfTheWindowSystemIsAPmProgram) {
    pm::test::TempPrefix prefix;
    HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    PPIB ppib = nullptr;
    DosGetInfoBlocks(nullptr, &ppib);
    EXPECT_EQ(ppib->pib_ultype, 3u);
    WinTerminate(hab);
}
