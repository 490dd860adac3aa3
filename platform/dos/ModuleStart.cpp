#include "dos/Start.h"

#include "ModuleStart.h"

namespace pm::dos {

// The order is the order of the resets of a prefix switch (OnPrefixReset),
// of the steps of a new prefix (AddPrefixSetupStep) and of the fork handlers.
void StartModule() {
    StartBusSender();
    StartEnvironment();
    StartFiles();
    StartPrefix();
    StartProgramsSetup();
    StartStaleTemporaries();
    StartSystemBus();
}

}  // namespace pm::dos
