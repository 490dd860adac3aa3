#include "wp/Start.h"

#include "ModuleStart.h"

namespace pm::wp {

// The desktop forgets its picture before the shell forgets its entries in a
// prefix switch.
void StartModule() {
    StartDesktop();
    StartFirstStart();
}

}  // namespace pm::wp
