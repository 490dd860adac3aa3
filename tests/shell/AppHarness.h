// Runs Tamrind in process on the headless display, in a prefix of the test's
// own, on a virtual clock, with a script of user steps (the platform's
// driver) and checks in between (code run at an idle point of the loop).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/Watchdog.h"
#include "driver/Driver.h"
#include "dos/Clock.h"
#include "platform/dos/TempPrefix.h"
#include "support/StoredSettings.h"
#include "support/TinyBitmap.h"
#include "support/Windows.h"
#include "tamrind.h"
#include "win/Events.h"
#include "win/Input.h"

namespace pm::test {

using pm::driver::Step;
using pm::driver::StepKind;

inline Step MakeStep(StepKind kind, std::string a = {}, std::string b = {}, int64_t ms = 0) {
    return Step{kind, std::move(a), std::move(b), ms, 0};
}

// The actions of a run, one after another: a batch of driver steps, or a
// check run at the next idle point.
class AppScript : public pm::win::IdleSource {
public:
    AppScript& Steps(std::vector<Step> steps) {
        actions_.push_back({std::move(steps), nullptr});
        return *this;
    }
    AppScript& Step1(StepKind kind, std::string a = {}, std::string b = {}, int64_t ms = 0) {
        return Steps({MakeStep(kind, std::move(a), std::move(b), ms)});
    }
    AppScript& Answer(std::string button) { return Step1(StepKind::Answer, std::move(button)); }
    AppScript& ExpectBox(std::string text) { return Step1(StepKind::ExpectBox, std::move(text)); }
    AppScript& Pass(int64_t ms) { return Step1(StepKind::Pass, {}, {}, ms); }
    AppScript& Do(std::function<void()> fn) {
        actions_.push_back({{}, std::move(fn)});
        return *this;
    }
    AppScript& Quit() { return Step1(StepKind::Quit); }

    bool OnIdle(int64_t msUntilTimer) override {
        // As the driver does: the next action waits for work still on its
        // way back (the desktop's picture), so that it sees its effect.
        if (pm::win::HandedOffWorkPending()) return false;
        while (next_ < actions_.size()) {
            Action& action = actions_[next_];
            if (action.fn) {
                ++next_;
                action.fn();
                return true;
            }
            if (!action.loaded) {
                driver_ = std::make_unique<pm::driver::Driver>();
                driver_->SetQuitWhenDone(false);
                driver_->OnFailure([this](const std::string& message) { failure_ = message; });
                driver_->Add(action.steps);
                action.loaded = true;
            }
            const bool progress = driver_->OnIdle(msUntilTimer);
            if (driver_->Failed()) {
                ADD_FAILURE() << "driver: " << failure_;
                next_ = actions_.size();
                QuitNow();
                return true;
            }
            if (!driver_->Done()) return progress || true;
            // The batch's last step has only posted its input: the next
            // action waits for the next idle point, once the program has
            // reacted to it.
            ++next_;
            return true;
        }
        return false;
    }

    // Every action has run; a last batch counts once its driver has run its
    // steps, even when the program ended before another idle point.
    bool Finished() const {
        return next_ >= actions_.size() ||
               (next_ + 1 == actions_.size() && actions_[next_].loaded && driver_ && driver_->Done());
    }

    // Ends the program when a step failed: closing its main frame.
    static void QuitNow() {
        const HWND hwndFrame = WinWindowFromID(HWND_DESKTOP, ID_MAINWND);
        if (hwndFrame) WinPostMsg(WinWindowFromID(hwndFrame, FID_CLIENT), WM_CLOSE, MPVOID, MPVOID);
    }

private:
    struct Action {
        std::vector<Step> steps;
        std::function<void()> fn;
        bool loaded = false;
    };
    std::vector<Action> actions_;
    size_t next_ = 0;
    std::unique_ptr<pm::driver::Driver> driver_;
    std::string failure_;
};

// A prefix, a working directory and a virtual clock for one or more runs.
class AppEnv {
public:
    explicit AppEnv(const std::string& settings = "")
        : prefix_(settings), work_(prefix_.Root() / "work"), cwd_((std::filesystem::create_directories(work_), work_)) {
        pm::clock::UseVirtual(pm::clock::LocalMsFromDate(2026, 3, 7, 9, 5, 0, 0));
        pm::win::ClearEvents();
    }
    ~AppEnv() { pm::clock::UseReal(); }

    // Stores a profile path so that no first-start dialog comes.
    void SkipFirstStart(PCSZ pszPath = kProfile) { StoreProfilePath(pszPath); }

    // Stores a settings block in the default profile before the program starts.
    void StoreSettings(ULONG flOptions, ULONG fTimed = 0, ULONG cTimeoutMinutes = 15, PCSZ pszFileSpec = "*.BMP") {
        UserProfile up = DefaultBlock(pszFileSpec, flOptions);
        up.fTimed = fTimed;
        up.cTimeoutMinutes = cTimeoutMinutes;
        StoreBlock(up);
    }

    // Runs the program with the arguments; the script's steps run at its idle points.
    int Run(AppScript& script, std::vector<std::string> args = {}) {
        std::vector<std::string> argv_s{"tamrind"};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argv_s) argv.push_back(s.data());
        argv.push_back(nullptr);
        // A lost message must not hang the run.
        pm::test::Watchdog watchdog(60, "the program did not end");
        pm::win::IdleSource* previous = pm::win::QueryIdleSource();
        pm::win::SetIdleSource(&script);
        const int rc = TamrindMain((int)argv_s.size(), argv.data());
        pm::win::SetIdleSource(previous);
        EXPECT_TRUE(script.Finished()) << "the program ended before its script";
        return rc;
    }

    const std::filesystem::path& Root() const { return prefix_.Root(); }
    std::filesystem::path Drive(char letter) const { return prefix_.Drive(letter); }
    const std::filesystem::path& Work() const { return work_; }

private:
    pm::test::TempPrefix prefix_;
    std::filesystem::path work_;
    pm::test::ScopedCwd cwd_;
};

// The texts of the message boxes shown so far.
inline std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : pm::win::MessageBoxes()) texts.push_back(box.text);
    return texts;
}

inline HWND MainFrame() { return WinWindowFromID(HWND_DESKTOP, ID_MAINWND); }
inline HWND MainClient() { return WinWindowFromID(MainFrame(), FID_CLIENT); }
inline AppState* MainState() { return (AppState*)WinQueryWindowPtr(MainClient(), QWL_USER); }

}  // namespace pm::test
