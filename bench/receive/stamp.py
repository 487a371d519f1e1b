#!/usr/bin/env python3
"""Copies lines from standard input to OUTFILE, each prefixed with the time it arrived.

usage: stamp.py OUTFILE

Line: time.monotonic() in seconds (six decimals), a tab, the line as read. The clock is the machine's
monotonic clock, the same in every network namespace, so a sender elsewhere can compare its own send
times with these. Each line is written as soon as it is complete.
"""
import os
import sys
import time


def main():
    out = open(sys.argv[1], "ab", buffering=0)
    fd = sys.stdin.fileno()
    pending = b""
    while True:
        chunk = os.read(fd, 65536)
        now = time.monotonic()
        if not chunk:
            break
        pending += chunk
        *lines, pending = pending.split(b"\n")
        if lines:
            out.write(b"".join(b"%.6f\t%s\n" % (now, line) for line in lines))
    if pending:
        out.write(b"%.6f\t%s\n" % (time.monotonic(), pending))
    return 0


if __name__ == "__main__":
    sys.exit(main())
