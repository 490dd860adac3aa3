// The driver: how tests and scripts act as a user. It is the message loop's
// idle source (win/Input.h) and runs one step at each idle point, so every
// step starts once the program has finished reacting to the one before;
// modal loops (message boxes, dialogs) reach idle points too.
//
// Windows are named by paths (docs/automation.md): "400/402" (a window with
// id 400, then one with id 402 inside it), "text:OK", "class:#7", or a
// mix, "400/text:Cancel". Each part finds the topmost visible match.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/Input.h"

namespace pm::driver {

enum class StepKind {
    Type,          // a: the characters
    Key,           // a: a key name with modifiers, "Shift+F10"
    Click,         // a: window
    DoubleClick,   // a: window
    RightClick,    // a: window
    SelectItem,    // a: list box window, b: item text
    Menu,          // a: item text of the visible menu
    Answer,        // a: button text of the message box that is up
    ExpectBox,     // a: part of the text of a message box shown
    ExpectWindow,  // a: window
    Pass,          // ms: virtual time to let pass
    Clock,         // ms: local time to set (forward only once the program runs)
    Screenshot,    // a: PNG path
    FileExists,    // a: host path
    FileContains,  // a: host path, b: text
    Dump,          // a: host path, or empty for stderr
    Idle,          // nothing: one idle point
    Quit,          // close the main frame (or post WM_QUIT)
    Hold,          // run no further step: the program goes on until ended from outside
};

struct Step {
    StepKind kind = StepKind::Idle;
    std::string a, b;
    int64_t ms = 0;
    int line = 0;  // in the script, 0 for steps given by a test
};

// Parses a script; on failure *error is "line N: what is wrong".
bool ParseScript(std::string_view text, std::vector<Step>* steps, std::string* error);

// The step's name and arguments as a script would write them.
std::string DescribeStep(const Step& step);

// Whether the step's arguments are texts of the system, in its code page
// (ParseScript turns them into it), rather than host paths and bytes.
bool TextsInCodePage(const Step& step);

// What the driver keeps of the steps it runs: the one in progress, and what
// later steps need of those before (the boxes they claimed, the last click).
struct StepProgress {
    int phase = 0;  // of a step that checks its effect at the next idle point
    int64_t phaseTarget = 0;
    int64_t passLeft = -1;  // of the running Pass step
    int rounds = 0;         // idle points the step has taken
    size_t boxesSeen = 0;   // message boxes claimed by ExpectBox or Answer
    int64_t lastClickTick = -1000000;

    // The next step starts afresh.
    void NextStep() {
        rounds = 0;
        passLeft = -1;
        phase = 0;
    }
};

class Driver : public win::IdleSource {
public:
    Driver();
    ~Driver() override;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    void Add(Step step);
    void Add(const std::vector<Step>& steps);
    // Convenience for tests.
    void Type(std::string text) { Add(Step{StepKind::Type, std::move(text), {}, 0, 0}); }
    void Key(std::string name) { Add(Step{StepKind::Key, std::move(name), {}, 0, 0}); }
    void Click(std::string window) { Add(Step{StepKind::Click, std::move(window), {}, 0, 0}); }
    void DoubleClick(std::string window) { Add(Step{StepKind::DoubleClick, std::move(window), {}, 0, 0}); }
    void RightClick(std::string window) { Add(Step{StepKind::RightClick, std::move(window), {}, 0, 0}); }
    void SelectItem(std::string list, std::string item) {
        Add(Step{StepKind::SelectItem, std::move(list), std::move(item), 0, 0});
    }
    void ChooseMenu(std::string item) { Add(Step{StepKind::Menu, std::move(item), {}, 0, 0}); }
    void Answer(std::string button) { Add(Step{StepKind::Answer, std::move(button), {}, 0, 0}); }
    void ExpectBox(std::string text) { Add(Step{StepKind::ExpectBox, std::move(text), {}, 0, 0}); }
    void Pass(int64_t ms) { Add(Step{StepKind::Pass, {}, {}, ms, 0}); }
    void Screenshot(std::string path) { Add(Step{StepKind::Screenshot, std::move(path), {}, 0, 0}); }
    void Quit() { Add(Step{StepKind::Quit, {}, {}, 0, 0}); }

    // Whether the program is told to quit once the steps have run (default
    // true), so that a test's message loop ends.
    void SetQuitWhenDone(bool quit) { quitWhenDone_ = quit; }
    // How many idle points a step may take (a Pass counts one per timer).
    void SetIdleLimit(int rounds) { idleLimit_ = rounds; }
    // Called once with the message of the first failing step; by default the
    // message goes to stderr and the driver stops and quits the program.
    void OnFailure(std::function<void(const std::string&)> fn) { onFailure_ = std::move(fn); }

    // Makes this the loop's idle source (and takes it back).
    void Install();
    void Uninstall();

    bool Done() const { return next_ >= steps_.size() && !failed_; }
    bool Failed() const { return failed_; }
    const std::string& Failure() const { return failure_; }
    size_t StepsRun() const { return next_; }
    // The script line of the step that runs next (0 when none).
    int CurrentLine() const { return next_ < steps_.size() ? steps_[next_].line : 0; }
    // Whether a Hold step has been reached: the program runs on, unwatched.
    bool Holding() const { return holding_; }
    // Rises at every idle point; the script watchdog reads it.
    uint64_t IdleCount() const { return idleCount_; }

    bool OnIdle(int64_t msUntilTimer) override;

private:
    // Runs the step once; whether it is finished.
    bool RunStep(const Step& step, int64_t msUntilTimer);
    void Fail(const Step& step, const std::string& message);
    void QuitProgram();

    std::vector<Step> steps_;
    std::atomic<size_t> next_{0};
    StepProgress progress_;
    int idleLimit_ = 10000;
    bool quitWhenDone_ = true;
    bool quitSent_ = false;
    std::atomic<bool> holding_{false};
    bool failed_ = false;
    std::string failure_;
    std::atomic<uint64_t> idleCount_{0};
    std::function<void(const std::string&)> onFailure_;
    win::IdleSource* previous_ = nullptr;
};

// Starts the script named by the PM_SCRIPT setting, if any; called when the
// display opens. A script that does not parse ends the process with exit
// code 3, as does a failing step.
void StartScriptFromSettings();

}  // namespace pm::driver
