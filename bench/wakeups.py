#!/usr/bin/env python3
"""Counts a running process's wake-ups from outside: voluntary plus
involuntary context switches summed over /proc/PID/task/*/status, and
its CPU time from /proc/PID/task/*/schedstat, over the seconds given.

Usage: wakeups.py PID SECONDS

The task list is read again every 10 ms, so a thread that starts during
the span counts from zero and one that ends counts up to its last reading;
only a thread living less than a reading apart is missed. Reading /proc
does not wake the process. Prints

    total SWITCHES SECONDS CPU_SECONDS THREADS
    thread TID NAME SWITCHES CPU_SECONDS {old|new}

one thread line per thread seen, most wake-ups first; the main thread's
name ends in [main]."""
import os
import sys
import time

INTERVAL = 0.01


def read_tasks(pid):
    """tid -> (name, switches, cpu ns) for the threads alive now."""
    got = {}
    base = "/proc/%d/task" % pid
    try:
        tids = os.listdir(base)
    except FileNotFoundError:
        return None
    for tid in tids:
        try:
            with open("%s/%s/status" % (base, tid)) as f:
                status = f.read()
            with open("%s/%s/schedstat" % (base, tid)) as f:
                cpu_ns = int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            continue  # ended between the listing and the reading
        name, switches = "?", 0
        for line in status.splitlines():
            key, _, value = line.partition(":")
            if key == "Name":
                name = value.strip().replace(" ", "_") or "?"
            elif key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                switches += int(value)
        if int(tid) == pid:
            name += "[main]"
        got[int(tid)] = (name, switches, cpu_ns)
    return got


def main():
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    first = read_tasks(pid)
    if not first:
        sys.exit("wakeups.py: no process %d" % pid)
    t0 = time.monotonic()
    last = dict(first)
    end = t0 + seconds
    while True:
        now = time.monotonic()
        if now >= end:
            break
        time.sleep(min(INTERVAL, end - now))
        seen = read_tasks(pid)
        if seen is None:
            sys.exit("wakeups.py: process %d ended during the span" % pid)
        last.update(seen)
    span = time.monotonic() - t0
    rows = []
    for tid, (name, switches, cpu_ns) in last.items():
        _, s0, c0 = first.get(tid, (name, 0, 0))
        rows.append((switches - s0, (cpu_ns - c0) / 1e9, tid, name, "old" if tid in first else "new"))
    rows.sort(reverse=True)
    print("total %d %.4f %.6f %d" % (sum(r[0] for r in rows), span, sum(r[1] for r in rows), len(rows)))
    for switches, cpu, tid, name, age in rows:
        print("thread %d %s %d %.6f %s" % (tid, name, switches, cpu, age))


main()
