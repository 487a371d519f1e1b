#!/usr/bin/env python3
"""Receives the scheduler's burst on a PC of the virtual LAN and prints its figures.

usage: listen.py PORT SOURCE COUNT SECONDS READYFILE

Every datagram from SOURCE with a payload that is no start-up announcement is stamped with the wall
clock as it arrives (the same clock the scheduler reads: the network namespaces share it). Ends when
COUNT message datagrams arrived or SECONDS passed, and prints: how many arrived, how many distinct,
and the time from the minute boundary (the wall clock's minute of the first message) to the first and
to the last datagram.
"""
import socket
import sys
import time


def main():
    port, source, count, seconds, ready = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 * 1024 * 1024)
    s.bind(("0.0.0.0", port))
    open(ready, "w").close()
    deadline = time.time() + seconds
    got = []
    while len(got) < count:
        left = deadline - time.time()
        if left <= 0:
            break
        s.settimeout(left)
        try:
            data, (src, _sport) = s.recvfrom(65535)
        except socket.timeout:
            break
        now = time.time()
        if src == source and data[:4] in (b"usr|", b"grp|"):
            got.append((now, data))
    if not got:
        print("no message datagram arrived")
        return 1
    boundary = int(got[0][0] // 60) * 60
    first, last = got[0][0] - boundary, got[-1][0] - boundary
    distinct = len({d for _t, d in got})
    print(f"{'datagrams received':<40} {len(got):>9}")
    print(f"{'distinct':<40} {distinct:>9}")
    print(f"{'minute boundary to first datagram':<40} {first * 1000:>7.1f} ms")
    print(f"{'minute boundary to last datagram':<40} {last * 1000:>7.1f} ms")
    return 0 if len(got) == count == distinct else 1


if __name__ == "__main__":
    sys.exit(main())
