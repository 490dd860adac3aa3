// Helpers of the Workplace Shell tests: a prefix of the test's own with PM
// started in it, and small pictures written as OS/2 bitmaps.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <os2.h>

#include "support/Watchdog.h"
#include "platform/dos/TempPrefix.h"
#include "win/Input.h"
#include "wp/Samples.h"

namespace pm::test {

// PM with a message queue in a fresh prefix (boot drive from the settings).
class Session {
public:
    // before runs in the fresh prefix ahead of the first message queue, which
    // brings the desktop and the prefix's first-start set-up with it.
    explicit Session(const std::string& settings = "", const std::function<void()>& before = {}) : prefix_(settings) {
        if (before) before();
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
    }
    ~Session() {
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }
    const TempPrefix& Prefix() const { return prefix_; }
    HAB Hab() const { return hab_; }
    HMQ Hmq() const { return hmq_; }

    // Dispatches what is queued (the desktop's WM_PAINT among it). A lost
    // or endless message fails instead of hanging.
    // Handles messages until the queue is empty and no picture the desktop
    // asked for is still on its way.
    void Pump() const {
        Watchdog watchdog(60, "the desktop's picture did not come back");
        QMSG qmsg;
        int cDispatched = 0;
        for (;;) {
            while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
                WinDispatchMsg(hab_, &qmsg);
                ASSERT_LT(++cDispatched, 1000) << "the queue does not run dry";
            }
            if (!pm::win::HandedOffWorkPending()) return;
            if (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &qmsg);
        }
    }

private:
    TempPrefix prefix_;
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
};

// A 4 x 4 bitmap whose bottom two rows are one colour and top two rows
// another (0xRRGGBB).
inline std::vector<uint8_t> TwoBandBitmap(uint32_t bottom, uint32_t top) {
    const uint32_t palette[] = {bottom, top};
    const uint8_t pels[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    return pm::wp::EncodeOs2Bitmap(4, 4, 4, palette, pels);
}

inline std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace pm::test
