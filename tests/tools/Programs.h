// Running the prefix's programs as Tamrind does, DosExecPgm with an OS/2
// argument block; as host processes they run through support/RunBuilt.h.
#pragma once

#include <string>
#include <vector>

#include "bsedos.h"
#include "platform/dos/TempPrefix.h"
#include "support/RunBuilt.h"
#include "tools/ZipMaker.h"

namespace pm::test {

struct Outcome {
    APIRET rc = 0;  // of DosExecPgm
    RESULTCODES res{};
};

// Runs an OS/2 program with an argument string, as Tamrind runs its
// command processor.
inline Outcome RunOs2(const std::string& program, const std::string& arguments) {
    Outcome out;
    const std::string block = program + '\0' + arguments + '\0' + '\0';
    CHAR failName[260] = "";
    out.rc = DosExecPgm(failName, sizeof failName, EXEC_SYNC, block.c_str(), nullptr, &out.res, program.c_str());
    return out;
}

}  // namespace pm::test
