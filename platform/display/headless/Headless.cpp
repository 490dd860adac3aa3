// The headless display: the screen is a surface in memory, shown to nobody;
// screenshots and the automation driver read it, and input comes only from
// the driver.
#include "../Backend.h"

namespace pm::display {
namespace {

class Headless final : public Backend {
public:
    bool HostScreenSize(int*, int*, std::string* error) override {
        if (error) *error = "the headless display has no host screen";
        return false;
    }
    bool Open(const gpi::Surface&, std::string*) override { return true; }
    void StartInput() override {}
    void Close() override {}
    // There is no pointer to show.
    void ShowPointer(LONG) override {}
};

}  // namespace

Backend& HeadlessBackend() {
    static Headless backend;
    return backend;
}

}  // namespace pm::display
