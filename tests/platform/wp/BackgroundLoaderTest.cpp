// The desktop's picture is decoded away from the desktop's thread: the
// thread goes on handling messages while a decode is held in the loader,
// and of two requests that come quickly only the newer picture lands.
#include <gtest/gtest.h>
#include <sched.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WpTestSupport.h"
#include "platform/gpi/pictures/PictureMaker.h"
#include "display/Png.h"
#include "dos/AtomicFile.h"
#include "wp/Background.h"
#include "wp/BackgroundLoader.h"
#include "wp/Desktop.h"

namespace {

namespace fs = std::filesystem;
using pm::test::WriteFile;

constexpr uint32_t kRed = 0xC02020, kBlue = 0x2040C0, kGreen = 0x20A040;

// Holds the loader in its hook (a picture decoded, its result not yet
// posted) until let through, and records the paths and the thread it saw.
class Gate {
public:
    Gate() {
        pm::wp::SetBackgroundDecodedHookForTesting([this](std::string_view path) { Enter(path); });
    }
    ~Gate() {
        Open();
        pm::wp::SetBackgroundDecodedHookForTesting({});
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return inside_ == 0; });
    }
    // Waits until n decodes have reached the hook.
    void WaitFor(size_t n) {
        pm::test::Watchdog watchdog(60, "the loader did not decode the picture");
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return seen_.size() >= n; });
    }
    // Lets n decodes through, or every one from now on.
    void Allow(int n) {
        std::lock_guard lock(m_);
        passes_ += n;
        cv_.notify_all();
    }
    void Open() { Allow(1 << 20); }
    std::vector<std::string> Seen() {
        std::lock_guard lock(m_);
        return seen_;
    }
    std::thread::id Thread() {
        std::lock_guard lock(m_);
        return thread_;
    }

private:
    void Enter(std::string_view path) {
        std::unique_lock lock(m_);
        ++inside_;
        seen_.emplace_back(path);
        thread_ = std::this_thread::get_id();
        cv_.notify_all();
        cv_.wait(lock, [this] { return passes_ > 0; });
        --passes_;
        --inside_;
        cv_.notify_all();
    }

    std::mutex m_;
    std::condition_variable cv_;
    int passes_ = 0;
    int inside_ = 0;
    std::vector<std::string> seen_;
    std::thread::id thread_;
};

class BackgroundLoader : public ::testing::Test {
protected:
    void SetUp() override {
        hwndDesktop_ = pm::wp::EnsureDesktopWindow();
        ASSERT_NE(hwndDesktop_, NULLHANDLE);
        session_.Pump();
        hab_ = WinQueryAnchorBlock(hwndDesktop_);
        const fs::path dir = session_.Prefix().Drive('C') / "OS2" / "BITMAP";
        WriteFile(dir / "RED.BMP", pm::test::Text(pm::test::TwoBandBitmap(kRed, kRed)));
        WriteFile(dir / "BLUE.BMP", pm::test::Text(pm::test::TwoBandBitmap(kBlue, kBlue)));
    }
    static void Request(const char* name) {
        const std::string setup = std::string("OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\") + name;
        ASSERT_NE(WinCreateObject("WPDesktop", nullptr, setup.c_str(), nullptr, CO_UPDATEIFEXISTS), NULLHANDLE);
    }
    // Handles the messages of one kind (all with 0, 0) that are queued now.
    void Dispatch(ULONG first = 0, ULONG last = 0) {
        QMSG qmsg;
        while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, first, last, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
    }
    // The colour of the kept picture, 0 when there is none.
    static uint32_t Shown() {
        const pm::gpi::Surface* picture = pm::wp::BackgroundPicture();
        return picture ? picture->At(picture->width / 2, picture->height / 2) & 0xFFFFFF : 0;
    }

    pm::test::Session session_;
    HWND hwndDesktop_ = NULLHANDLE;
    HAB hab_ = NULLHANDLE;
};

MRESULT EXPENTRY CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) ++*static_cast<int*>(PVOIDFROMMP(mp1));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(BackgroundLoader, MessagesAreHandledWhileThePictureDecodes) {
    Gate gate;
    Request("RED.BMP");
    Dispatch();  // the desktop hands the picture to the loader
    gate.WaitFor(1);
    EXPECT_NE(gate.Thread(), std::this_thread::get_id());
    EXPECT_TRUE(pm::wp::BackgroundPending());

    // The loader is held with the picture decoded: this thread still
    // handles what is posted to it, and the old picture stays meanwhile.
    ASSERT_TRUE(WinRegisterClass(hab_, "CountingWindow", CountingProc, 0, 0));
    const HWND hwnd = WinCreateWindow(HWND_DESKTOP, "CountingWindow", nullptr, 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 1,
                                      nullptr, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    int cHandled = 0;
    ASSERT_TRUE(WinPostMsg(hwnd, WM_USER, MPFROMP(&cHandled), MPVOID));
    Dispatch();
    EXPECT_EQ(cHandled, 1);
    EXPECT_EQ(Shown(), 0u);

    gate.Open();
    session_.Pump();
    EXPECT_FALSE(pm::wp::BackgroundPending());
    EXPECT_EQ(Shown(), kRed);
    WinDestroyWindow(hwnd);
}

// Of two requests that come quickly the newer picture lands, whether the
// older one is overtaken while it decodes or once its result is queued;
// the older picture is never shown, not even for a moment. The newer
// decode is held while everything queued meanwhile is handled.
TEST_F(BackgroundLoader, TheNewerOfTwoQuickRequestsLands) {
    for (const bool resultQueued : {false, true}) {
        SCOPED_TRACE(resultQueued ? "overtaken with its result queued" : "overtaken while it decodes");
        Request("BLUE.BMP");
        session_.Pump();
        ASSERT_EQ(Shown(), kBlue);
        {
            Gate gate;
            Request("RED.BMP");
            Dispatch();
            gate.WaitFor(1);
            if (resultQueued) {
                gate.Allow(1);
                // Wait until the red result is in the queue, unhandled.
                pm::test::Watchdog watchdog(60, "the red result was not posted");
                QMSG qmsg;
                while (!WinPeekMsg(hab_, &qmsg, NULLHANDLE, pm::wp::kMsgBackgroundReady, pm::wp::kMsgBackgroundReady,
                                   PM_NOREMOVE))
                    std::this_thread::yield();
            }
            Request("BLUE.BMP");
            // The new request reaches the loader before the old result is
            // handled.
            Dispatch(pm::wp::kMsgLoadBackground, pm::wp::kMsgLoadBackground);
            if (!resultQueued) gate.Allow(1);
            gate.WaitFor(2);
            EXPECT_EQ(gate.Seen().back(), "C:\\OS2\\BITMAP\\BLUE.BMP");
            // Blue is held in the loader: whatever red left is handled now.
            Dispatch();
            ASSERT_NE(Shown(), kRed);
            EXPECT_TRUE(pm::wp::BackgroundPending());
            gate.Open();
            session_.Pump();
        }
        EXPECT_EQ(Shown(), kBlue);
        EXPECT_FALSE(pm::wp::BackgroundPending());
        EXPECT_EQ(pm::wp::QueryDesktopObject().background, "C:\\OS2\\BITMAP\\BLUE.BMP");
    }
}

// A picture set while a bitmap still decodes for an earlier request is the
// one shown: a PNG (its header checked as the object is set, decoded by the
// loader after the bitmap) and clearing the picture (at once); the older
// decode lands nowhere, and the loader keeps nothing of it.
TEST_F(BackgroundLoader, APictureSetAtOnceIsNotReplacedByAnOlderDecode) {
    const fs::path dir = session_.Prefix().Drive('C') / "OS2" / "BITMAP";
    std::string error;
    ASSERT_TRUE(
        pm::display::WritePng(pm::gpi::Surface(40, 30, 0xFF000000u | kGreen), (dir / "GREEN.PNG").string(), &error))
        << error;
    struct Case {
        const char* what;
        const char* setup;
        uint32_t shown;
        bool atOnce;
    } cases[] = {
        {"a PNG", "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\GREEN.PNG", kGreen, false},
        {"no picture", "OBJECTID=<WP_DESKTOP>;BACKGROUND=", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Gate gate;
            Request("RED.BMP");
            Dispatch();  // the desktop hands the bitmap to the loader
            gate.WaitFor(1);
            ASSERT_NE(WinCreateObject("WPDesktop", nullptr, c.setup, nullptr, CO_UPDATEIFEXISTS), NULLHANDLE);
            if (c.atOnce) {
                EXPECT_EQ(Shown(), c.shown);
            }
            gate.Open();
            session_.Pump();
        }
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(pm::wp::BackgroundPending());
    }
}

// Setting a photo checks its header only and reads none of its pels: one
// whose header is good but whose body is damaged is taken, and the loader's
// refusal follows on stderr, naming the file, while the desktop keeps the
// picture it showed. A bad header is refused at once and changes nothing.
TEST_F(BackgroundLoader, APhotoDamagedPastItsHeaderIsRefusedLaterAndThePictureStays) {
    const fs::path dir = session_.Prefix().Drive('C') / "OS2" / "BITMAP";
    const std::vector<uint8_t> png = pm::test::MakePng(64, 48, {PNG_COLOR_TYPE_RGB, 8, false});
    const std::vector<uint8_t> jpeg = pm::test::MakeJpeg(64, 48);
    const std::vector<uint8_t> webp = pm::test::MakeWebp(64, 48, false);
    auto cut = [](std::vector<uint8_t> bytes, size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    std::vector<uint8_t> noSize = png;
    std::fill_n(noSize.begin() + 16, 4, 0);  // IHDR's width
    struct Case {
        const char* what;
        const char* name;
        std::vector<uint8_t> bytes;
        bool taken;
    } const cases[] = {
        {"a PNG cut short after its header", "CUT.PNG", cut(png, 60), true},
        {"a JPEG cut in its data", "CUT.JPG", cut(jpeg, jpeg.size() / 2), true},
        {"a GIF of its header only", "HEAD.GIF", cut(pm::test::MakeGif(64, 48), 13), true},
        {"a WebP cut in its data", "CUT.WEBP", cut(webp, webp.size() / 2), true},
        {"a PNG whose header names no width", "EMPTY.PNG", noSize, false},
        {"a JPEG without a frame header", "NOFRAME.JPG", {0xFF, 0xD8, 0xFF, 0xD9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request("RED.BMP");
        session_.Pump();
        ASSERT_EQ(Shown(), kRed);
        WriteFile(dir / c.name, std::string(c.bytes.begin(), c.bytes.end()));
        const std::string path = std::string("C:\\OS2\\BITMAP\\") + c.name;
        const std::string setup = "OBJECTID=<WP_DESKTOP>;BACKGROUND=" + path;
        testing::internal::CaptureStderr();
        const HOBJECT taken = WinCreateObject("WPDesktop", nullptr, setup.c_str(), nullptr, CO_UPDATEIFEXISTS);
        session_.Pump();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(taken != NULLHANDLE, c.taken) << err;
        EXPECT_EQ(Shown(), kRed);
        EXPECT_FALSE(pm::wp::BackgroundPending());
        const std::string told = "pm: desktop background " + path + (c.taken ? " cannot be shown: " : " refused: ");
        EXPECT_NE(err.find(told), std::string::npos) << err;
        if (c.taken) {
            EXPECT_NE(err.find("the desktop keeps the picture it shows"), std::string::npos) << err;
        }
        EXPECT_EQ(pm::wp::QueryDesktopObject().background, c.taken ? path : "C:\\OS2\\BITMAP\\RED.BMP");
    }
}

// A copy onto the picture the desktop shows is decoded while the copy is
// flushed; the request that follows shows what the file holds by then,
// whatever happened to it after the copy.
TEST_F(BackgroundLoader, ACopyOntoTheShownPictureShowsWhatTheFileHolds) {
    const fs::path dir = session_.Prefix().Drive('C') / "OS2" / "BITMAP";
    const std::string green = pm::test::Text(pm::test::TwoBandBitmap(kGreen, kGreen));
    struct Case {
        const char* what;
        const char* target;                         // the copy of red goes there
        std::function<void(const fs::path&)> then;  // given the shown file, after the copy
        uint32_t shown;
        bool copyFails = false;
        bool gone = false;  // the file is removed
    } const cases[] = {
        {"the copy as it is", "BACK.BMP", nullptr, kRed},
        {"written anew in place, one byte longer", "BACK.BMP",
         [&](const fs::path& back) { WriteFile(back, green + std::string(1, '\0')); }, kGreen},
        {"another file renamed over it", "BACK.BMP",
         [&](const fs::path& back) {
             WriteFile(dir / "GREEN.TMP", green);
             fs::rename(dir / "GREEN.TMP", back);
         },
         kGreen},
        // A file that is gone leaves the picture the desktop showed.
        {"removed", "BACK.BMP", [](const fs::path& back) { fs::remove(back); }, kBlue, false, true},
        {"the copy onto another file", "OTHER.BMP", nullptr, kBlue},
        {"a copy that fails at the end", "BACK.BMP", nullptr, kBlue, true},
    };
    // On two processors the decode ahead waits for the host's hand-over
    // (none here) before it begins; the copying thread's processors count.
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++n;
    for (const Case& c : cases)
        for (const bool few : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (few ? ", on two processors" : ""));
            ASSERT_EQ(::sched_setaffinity(0, sizeof(cpu_set_t), few ? &two : &all), 0);
            WriteFile(dir / "BACK.BMP", pm::test::Text(pm::test::TwoBandBitmap(kBlue, kBlue)));
            Request("BACK.BMP");
            session_.Pump();
            ASSERT_EQ(Shown(), kBlue);
            const std::string target = std::string("C:\\OS2\\BITMAP\\") + c.target;
            if (c.copyFails) pm::dos::SetSaveFaultForTesting(pm::dos::SaveFault{pm::dos::SaveStep::Rename});
            const APIRET rc = DosCopy("C:\\OS2\\BITMAP\\RED.BMP", target.c_str(), DCPY_EXISTING);
            pm::dos::SetSaveFaultForTesting(std::nullopt);
            ASSERT_EQ(rc == NO_ERROR, !c.copyFails);
            if (c.then) c.then(dir / "BACK.BMP");
            // A file that is gone is refused by the request itself.
            if (c.gone) {
                EXPECT_EQ(
                    WinCreateObject("WPDesktop", nullptr, "OBJECTID=<WP_DESKTOP>;BACKGROUND=C:\\OS2\\BITMAP\\BACK.BMP",
                                    nullptr, CO_UPDATEIFEXISTS),
                    NULLHANDLE);
                // The desktop reads it anew, as at a start or another process's change.
                WinPostMsg(hwndDesktop_, pm::wp::kMsgLoadBackground, MPVOID, MPVOID);
            } else {
                Request("BACK.BMP");
            }
            session_.Pump();
            EXPECT_EQ(Shown(), c.shown);
            ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
        }
}

}  // namespace
