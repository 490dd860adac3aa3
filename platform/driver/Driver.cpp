// Running the driver's steps at the idle points of the message loop.
#include "driver/Driver.h"
#include "driver/Start.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "Steps.h"
#include "dos/Clock.h"
#include "dos/CodePage.h"
#include "dos/Settings.h"
#include "win/EndProgram.h"
#include "win/Events.h"
#include "win/Extensions.h"
#include "win/Input.h"

namespace pm::driver {
namespace {

constexpr int kScriptFailure = 3;

}  // namespace

Driver::Driver() = default;

Driver::~Driver() { Uninstall(); }

void Driver::Add(Step step) { steps_.push_back(std::move(step)); }

void Driver::Add(const std::vector<Step>& steps) { steps_.insert(steps_.end(), steps.begin(), steps.end()); }

void Driver::Install() {
    if (win::QueryIdleSource() == this) return;
    previous_ = win::QueryIdleSource();
    win::SetIdleSource(this);
}

void Driver::Uninstall() {
    if (win::QueryIdleSource() == this) win::SetIdleSource(previous_);
}

void Driver::QuitProgram() {
    quitSent_ = true;
    win::CloseMainFrame();
}

void Driver::Fail(const Step& step, const std::string& message) {
    if (failed_) return;
    failed_ = true;
    // Told in UTF-8, as the script was written: the step is written back so,
    // and the texts of the system the message quotes are turned into it.
    failure_ = (step.line ? "line " + std::to_string(step.line) + ": " : std::string()) + DescribeStep(step) + ": " +
               (TextsInCodePage(step) ? pm::dos::CodePageToUtf8(message) : message);
    if (onFailure_) {
        onFailure_(failure_);
    } else {
        std::fprintf(stderr, "pm: driver: %s\n", failure_.c_str());
    }
    QuitProgram();
}

bool Driver::OnIdle(int64_t msUntilTimer) {
    ++idleCount_;
    if (failed_) return false;
    // Work still on its way back (a picture decoding for the desktop) is
    // part of the program's reaction to the last step: the loop waits for
    // its message before the next step runs.
    if (win::HandedOffWorkPending()) return false;
    if (next_ >= steps_.size()) {
        if (quitWhenDone_ && !quitSent_) {
            QuitProgram();
            return true;
        }
        return false;
    }
    const Step& step = steps_[next_];
    if (step.kind == StepKind::Hold) {
        // The loop may wait: whatever ends the program comes from outside.
        holding_ = true;
        return false;
    }
    if (++progress_.rounds > idleLimit_) {
        Fail(step, "did not complete within " + std::to_string(idleLimit_) + " idle points");
        return true;
    }
    if (RunStep(step, msUntilTimer) && !failed_) {
        ++next_;
        progress_.NextStep();
    }
    return true;
}

bool Driver::RunStep(const Step& step, int64_t msUntilTimer) {
    const StepHandler* handler = FindStepHandler(step.kind);
    if (!handler) {
        Fail(step, "step kind " + std::to_string(int(step.kind)) + " is not implemented");
        return false;
    }
    StepContext ctx{step, msUntilTimer, win::MessageBoxes(), progress_, {}, false};
    if (handler->refusesUnexpectedBox) {
        if (std::string box = UnexpectedBox(ctx); !box.empty()) {
            Fail(step, box);
            return false;
        }
    }
    switch (handler->run(ctx)) {
    case StepResult::Failed: Fail(step, ctx.failure); return false;
    case StepResult::Again: return false;
    case StepResult::Finished: break;
    }
    if (ctx.quit) QuitProgram();
    return true;
}

// The window manager starts the script once the display is open.
void StartModule() { win::SetAutomationStart(&StartScriptFromSettings); }

void StartScriptFromSettings() {
    static bool started = false;
    const std::string script = pm::dos::ScriptPath();
    if (started || script.empty()) return;
    const char* path = script.c_str();
    started = true;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "pm: script %s cannot be read\n", path);
        _exit(kScriptFailure);
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::vector<Step> steps;
    std::string error;
    if (!ParseScript(ss.str(), &steps, &error)) {
        std::fprintf(stderr, "pm: script %s %s\n", path, error.c_str());
        _exit(kScriptFailure);
    }
    // Scripts run on the virtual clock, from a leading clock line or now.
    if (!pm::clock::IsVirtual())
        pm::clock::UseVirtual(!steps.empty() && steps[0].kind == StepKind::Clock ? steps[0].ms : pm::clock::NowMs());
    static Driver* driver = new Driver;  // lives as long as the process
    const std::string file = path;
    driver->OnFailure([file](const std::string& message) {
        std::fprintf(stderr, "pm: script %s %s\n", file.c_str(), message.c_str());
        std::fflush(stderr);
        _exit(kScriptFailure);
    });
    driver->Add(steps);
    driver->Install();

    // A step that never reaches the next idle point, or a program that does
    // not end once the script has, fails after PM_SCRIPT_TIMEOUT seconds.
    int timeout = 60;
    if (const char* t = std::getenv("PM_SCRIPT_TIMEOUT"); t && std::atoi(t) > 0) timeout = std::atoi(t);
    std::thread([file, timeout] {
        uint64_t lastIdle = driver->IdleCount();
        size_t lastStep = driver->StepsRun();
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (driver->Holding()) return;  // the program runs on until it is ended from outside
            if (driver->IdleCount() != lastIdle || driver->StepsRun() != lastStep) {
                lastIdle = driver->IdleCount();
                lastStep = driver->StepsRun();
                since = std::chrono::steady_clock::now();
                continue;
            }
            if (std::chrono::steady_clock::now() - since < std::chrono::seconds(timeout)) continue;
            if (driver->Done())
                std::fprintf(stderr, "pm: script %s: the program did not end within %d s after the script\n",
                             file.c_str(), timeout);
            else
                std::fprintf(stderr, "pm: script %s line %d: the step did not complete within %d s\n", file.c_str(),
                             driver->CurrentLine(), timeout);
            std::fflush(stderr);
            _exit(kScriptFailure);
        }
    }).detach();
}

}  // namespace pm::driver
