#!/usr/bin/env python3
"""Starts the client RUNS times and measures each start.

usage: measure.py PROGRAM RUNS LABEL [VAR=VALUE...]

For each run: the time from starting the process until it prints its resident line, and its resident
memory (VmRSS) after two seconds of idling; then the process is ended by its PID. One run before the
measured ones warms the file cache and is not counted. Prints one table row per measure (median, min,
max) prefixed with LABEL. The caller provides the folders and the private network namespace.
"""
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

RESIDENT = b"Tidings is resident"
TIMEOUT = 30.0
IDLE = 2.0


def vm_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def end(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(3)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def one_run(program, env):
    resident = threading.Event()
    lines = []

    def read(stream):
        for line in stream:
            lines.append(line)
            if RESIDENT in line:
                resident.set()

    start = time.monotonic()
    proc = subprocess.Popen([program], env=env, cwd=os.path.dirname(program),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    reader = threading.Thread(target=read, args=(proc.stderr,), daemon=True)
    reader.start()
    try:
        deadline = start + TIMEOUT
        while not resident.wait(0.001):
            if proc.poll() is not None or time.monotonic() > deadline:
                reader.join(1)
                raise RuntimeError("no resident line; output:\n" + b"".join(lines).decode(errors="replace"))
        elapsed = time.monotonic() - start
        time.sleep(IDLE)
        if proc.poll() is not None:
            raise RuntimeError("the program ended while idling")
        rss = vm_rss_kib(proc.pid)
    finally:
        end(proc)
    return elapsed * 1000.0, rss


def main():
    program, runs, label = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    env = dict(os.environ)
    for assignment in sys.argv[4:]:
        key, _, value = assignment.partition("=")
        env[key] = value
    one_run(program, env)
    times, rss = [], []
    for _ in range(runs):
        t, r = one_run(program, env)
        times.append(t)
        rss.append(r / 1024.0)
    for name, values, unit in (("start-up", times, "ms"), ("VmRSS after 2 s", rss, "MiB")):
        print(f"{label:<10} {name:<16} {statistics.median(values):>9.1f} {min(values):>9.1f} "
              f"{max(values):>9.1f}  {unit}  (n={runs})")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        print(f"{sys.argv[3]}: {e}", file=sys.stderr)
        sys.exit(1)
