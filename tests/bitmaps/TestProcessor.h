// A command processor of the test's own: a host script named by COMSPEC (or
// found as CMD.EXE along PATH) that records its argument strings and acts as
// the unpacking programs do.
#pragma once

#include <sys/stat.h>

#include <sstream>

#include "BitmapEnv.h"

namespace pm::test {

// Records each invocation ("---", then one argument a line), then acts as
// processor.mode says: exit with a status, end by a signal, only record, or
// (the default) unpack: write the archive's bitmap, <base>.BMP, into the
// target folder, as the unpacking programs do.
inline constexpr char kProcessor[] = R"(#!/bin/sh
PATH=/usr/bin:/bin
log="$PM_PREFIX/processor.log"
echo --- >>"$log"
for a in "$@"; do printf '%s\n' "$a" >>"$log"; done
mode=$(cat "$PM_PREFIX/processor.mode" 2>/dev/null)
case "$mode" in
exit\ *) exit "${mode#exit }" ;;
signal\ *) kill -"${mode#signal }" $$ ;;
record) exit 0 ;;
esac
if [ "$2" = PKUNZIP2 ]; then arc=$4 dir=$5; else arc=$3 dir=$4; fi
name=${arc##*\\}
base=${name%.*}
host=$(printf '%s' "${dir#?:}" | tr '\\' /)
cp "$PM_PREFIX/unpacked.bmp" "$PM_PREFIX/drive_c$host$base.BMP"
)";

inline const std::string kUnpacked = TinyBitmap(0x0F1E2D);
inline constexpr char kComspec[] = "SET COMSPEC=C:\\TOOLS\\TESTCMD.EXE\nSET PATH=C:\\TOOLS\n";

// A prefix with the test processor in C:\TOOLS and CONFIG.SYS lines naming it.
struct UnpackEnv : BitmapEnv {
    explicit UnpackEnv(const std::string& configSys = kComspec, const std::string& mode = "") {
        for (const char* name : {"TESTCMD.EXE", "CMD.EXE"}) {
            const fs::path p = Drive('C') / "TOOLS" / name;
            pm::test::WriteFile(p, kProcessor);
            fs::permissions(p, fs::perms::owner_all);
        }
        fs::create_directories(Drive('C') / "SCRATCH");
        const fs::path config = Drive('C') / "CONFIG.SYS";
        pm::test::WriteFile(config, pm::test::ReadFile(config) + configSys);
        pm::test::WriteFile(Root() / "unpacked.bmp", kUnpacked);
        if (!mode.empty()) pm::test::WriteFile(Root() / "processor.mode", mode);
    }

    // The argument strings of each run of the processor.
    std::vector<std::vector<std::string>> Runs() const {
        std::vector<std::vector<std::string>> runs;
        std::istringstream in(pm::test::ReadFile(Root() / "processor.log"));
        for (std::string line; std::getline(in, line);) {
            if (line == "---")
                runs.emplace_back();
            else if (!runs.empty())
                runs.back().push_back(line);
        }
        return runs;
    }

    // Nothing is left in the unpacking folders.
    void ExpectNoUnpackFolders() const {
        for (const fs::path& base : {Drive('C') / "OS2" / "TEMP", Drive('C') / "SCRATCH"})
            if (fs::exists(base)) {
                EXPECT_TRUE(fs::is_empty(base)) << base;
            }
    }
};

}  // namespace pm::test
