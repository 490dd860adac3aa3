// Automation scripts: a bad script is refused with its line; the steps of
// an accepted one, written back as a script, read as the same steps.
#include "FuzzSupport.h"
#include "driver/Driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<pm::driver::Step> steps;
    std::string error;
    if (!pm::driver::ParseScript(pm::test::Text(data, size), &steps, &error)) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        FUZZ_CHECK(steps.empty());
        return 0;
    }
    std::string again;
    for (const auto& step : steps) again += pm::driver::DescribeStep(step) + "\n";
    std::vector<pm::driver::Step> back;
    FUZZ_CHECK(pm::driver::ParseScript(again, &back, &error));
    FUZZ_CHECK(back.size() == steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        FUZZ_CHECK(back[i].kind == steps[i].kind);
        FUZZ_CHECK(back[i].ms == steps[i].ms);
        // A duration is written back in milliseconds.
        if (steps[i].kind != pm::driver::StepKind::Pass) FUZZ_CHECK(back[i].a == steps[i].a && back[i].b == steps[i].b);
    }
    return 0;
}
