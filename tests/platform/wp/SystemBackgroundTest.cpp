// A background set in one process is shown by the desktop of every other
// process on the prefix, without a restart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/Watchdog.h"
#include "WpTestSupport.h"
#include "dos/PathMap.h"
#include "dos/Settings.h"
#include "gpi/Surface.h"
#include "pmwp.h"
#include "wp/Background.h"
#include "wp/Desktop.h"

namespace {

constexpr uint32_t kRed = 0xC02020, kGreen = 0x20A040;

// The kept picture's pel, without alpha.
uint32_t PictureAt(int x, int y) {
    const pm::gpi::Surface* picture = pm::wp::BackgroundPicture();
    return picture ? picture->At(x, y) & 0xFFFFFF : 0;
}

}  // namespace

TEST(SystemBackground, ABackgroundSetInAnotherProcessIsShownHere) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // The other process is made before this one has any thread at all, the
    // watchdog's too: a thread inside the allocator at the fork would leave
    // its lock held in the child for good.
    const pid_t other = ::fork();
    if (other == 0) {
        // Told the prefix once the test has made it.
        ::close(go[1]);
        char path[4096] = {};
        if (::read(go[0], path, sizeof path - 1) <= 0) ::_exit(2);
        pm::dos::SetPrefixForTesting(path);
        const HAB hab = WinInitialize(0);
        if (!WinCreateMsgQueue(hab, 0)) ::_exit(3);
        const HOBJECT h =
            WinCreateObject("WPDesktop", "Desktop", "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\NEW.BMP", "C:\\",
                            CO_UPDATEIFEXISTS);
        ::_exit(h ? 0 : 4);
    }
    pm::test::Watchdog watchdog(60, "the announced background was not shown");
    pm::test::Session session;
    session.Pump();
    std::filesystem::path folder;
    ASSERT_EQ(pm::dos::MapToHost("C:\\OS2\\BITMAP", folder), NO_ERROR);
    pm::test::WriteFile(folder / "NEW.BMP", pm::test::Text(pm::test::TwoBandBitmap(kRed, kGreen)));
    ASSERT_NE(pm::wp::QueryDesktopObject().background, "C:\\OS2\\BITMAP\\NEW.BMP");

    const std::string root = session.Prefix().Root().string();
    ASSERT_EQ(::write(go[1], root.data(), root.size()), ssize_t(root.size()));
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process set no background";

    for (int i = 0; i < 400 && PictureAt(0, 0) != kRed; ++i) {
        session.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(pm::wp::QueryDesktopObject().background, "C:\\OS2\\BITMAP\\NEW.BMP");
    const pm::gpi::Surface* picture = pm::wp::BackgroundPicture();
    ASSERT_NE(picture, nullptr) << "no picture shown";
    EXPECT_EQ(PictureAt(0, 0), kRed) << std::hex << PictureAt(0, 0);
    EXPECT_EQ(PictureAt(0, picture->height - 1), kGreen) << std::hex << PictureAt(0, picture->height - 1);
    ::close(go[0]);
    ::close(go[1]);
}
