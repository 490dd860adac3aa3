#!/usr/bin/env python3
"""Runs one whole process and prints what it cost, for the bench scripts.

    bench/measure.py [--cpus SET] [--out FILE] [--] COMMAND...

SET is "1", "2" or "all": the process (and every child) is pinned to the
first one or two processors this process may use, or left free. Printed on
one line (or written to FILE, so that the command's own output can go
elsewhere): wall-clock nanoseconds from the fork to the reaping, processor
nanoseconds (user + system of the process and its children), and the peak
resident size in KB. A command that fails makes this fail with its status.

    bench/measure.py --load

prints the load averages (1, 5 and 15 minutes) and the number of
processors, for the scripts to note beside their figures.
"""
import os
import sys
import time


def cpu_list(which):
    allowed = sorted(os.sched_getaffinity(0))
    if which == "all":
        return allowed
    n = int(which)
    if n < 1 or n > len(allowed):
        sys.exit(f"measure.py: {which} processors asked, {len(allowed)} available")
    return allowed[:n]


def run(cpus, command):
    start = time.perf_counter_ns()
    pid = os.fork()
    if pid == 0:
        try:
            os.sched_setaffinity(0, cpus)
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter_ns() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"measure.py: {' '.join(command)} failed ({code})")
    cpu = round((usage.ru_utime + usage.ru_stime) * 1e9)
    return wall, cpu, usage.ru_maxrss


def main(argv):
    if argv[:1] == ["--load"]:
        with open("/proc/loadavg") as f:
            one, five, fifteen = f.read().split()[:3]
        print(f"load {one} {five} {fifteen} on {os.cpu_count()} processors")
        return
    which, out = "all", None
    while argv and argv[0].startswith("--"):
        flag = argv.pop(0)
        if flag == "--":
            break
        if flag == "--cpus":
            which = argv.pop(0)
        elif flag == "--out":
            out = argv.pop(0)
        else:
            sys.exit(f"measure.py: unknown option {flag}")
    if not argv:
        sys.exit(__doc__)
    line = " ".join(map(str, run(cpu_list(which), argv)))
    if out:
        with open(out, "w") as f:
            f.write(line + "\n")
    else:
        print(line)


main(sys.argv[1:])
