// How many processors the work of one call may spread over.
#pragma once

namespace pm::dos {

// The processors this process may run on (its affinity mask, which
// `taskset` and container limits narrow), at least 1. A machine's count of
// processors says nothing of that: threads beyond this number only take
// turns on the same processors.
unsigned UsableProcessors();

}  // namespace pm::dos
