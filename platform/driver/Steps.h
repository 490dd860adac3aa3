// The driver's steps, one handler for each kind: what the user does, and how
// the step sees that it is done. Driver::RunStep looks the handler up and
// runs it at each idle point until it says the step is finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/Driver.h"
#include "win/Events.h"

namespace pm::driver {

enum class StepResult {
    Finished,  // the next step runs at the next idle point
    Again,     // this step runs again at the next idle point
    Failed,    // the run stops with StepContext::failure
};

// What a handler works with: the step, the time until the next timer (-1 if
// none), the message boxes shown so far, and what the driver keeps of the
// steps it runs.
struct StepContext {
    const Step& step;
    int64_t msUntilTimer;
    std::vector<win::MessageBoxRecord> boxes;
    StepProgress& progress;
    std::string failure;
    bool quit = false;  // the step has the program told to end

    StepResult Fail(std::string message) {
        failure = std::move(message);
        return StepResult::Failed;
    }
};

struct StepHandler {
    StepKind kind;
    StepResult (*run)(StepContext& ctx);
    // Steps that act on windows must not meet a box the script did not expect.
    bool refusesUnexpectedBox;
};

// The handler of a kind of step, or nullptr for a kind it does not know.
const StepHandler* FindStepHandler(StepKind kind);

// The message box that is up and not yet claimed by the steps before, told
// as a failure; "" when there is none.
std::string UnexpectedBox(const StepContext& ctx);

}  // namespace pm::driver
