#!/usr/bin/env python3
"""The sending PC of the receive benchmark: broadcasts message datagrams and reads the receiving
client's time-stamped log (see stamp.py) to see when each was listed and shown.

usage: send.py burst  PORT RECIPIENT PREFIX COUNT LOG LABEL
       send.py paced  PORT RECIPIENT PREFIX COUNT LOG LABEL

burst: COUNT datagrams "usr|RECIPIENT|bench|PREFIX-NNNN.rtf", as fast as the socket takes them; then
       waits until the client has listed all of them, or has listed nothing new for IDLE seconds.
paced: one datagram at a time; each waits until the client has shown its message (at most WAIT
       seconds) before the next is sent.
Prints table rows prefixed with LABEL. Times are time.monotonic(), the clock stamp.py uses.
"""
import socket
import statistics
import sys
import time

IDLE = 5.0
WAIT = 5.0


class Log:
    """Follows the stamped log as it grows."""

    def __init__(self, path):
        self.f = open(path, "rb")
        self.rest = b""
        self.listed = {}  # file -> time of its "listed" line
        self.shown = {}   # file -> time of its "showed" line

    def poll(self):
        data = self.f.read()
        if not data:
            return False
        self.rest += data
        *lines, self.rest = self.rest.split(b"\n")
        for line in lines:
            stamp, _, text = line.partition(b"\t")
            text = text.decode("utf-8", "replace")
            if text.startswith("Tidings listed message "):
                name = text[len("Tidings listed message "):].split(" from ", 1)[0]
                self.listed.setdefault(name, float(stamp))
            elif text.startswith("Tidings showed message "):
                self.shown.setdefault(text[len("Tidings showed message "):], float(stamp))
        return True


def sock():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    return s


def ms(seconds):
    return seconds * 1000.0


def burst(port, recipient, prefix, count, log, label):
    names = [f"{prefix}-{i:04d}.rtf" for i in range(1, count + 1)]
    datagrams = [f"usr|{recipient}|bench|{n}".encode("cp1252") for n in names]
    s = sock()
    t0 = time.monotonic()
    for d in datagrams:
        s.sendto(d, ("255.255.255.255", port))
    t_sent = time.monotonic()
    wanted = set(names)
    last_new = time.monotonic()
    seen = 0
    while True:
        if log.poll():
            now_seen = len(wanted & log.listed.keys())
            if now_seen != seen:
                seen, last_new = now_seen, time.monotonic()
        if seen == count or time.monotonic() - last_new > IDLE:
            break
        time.sleep(0.002)
    stamps = [log.listed[n] for n in names if n in log.listed]
    span = (max(stamps) - t0) if stamps else float("nan")
    print(f"{label:<28} {'sent':<22} {count:>9d}  datagrams in {ms(t_sent - t0):.1f} ms")
    print(f"{label:<28} {'listed':<22} {len(stamps):>9d}  of {count}")
    if stamps:
        print(f"{label:<28} {'first send→last listed':<22} {ms(span):>9.1f}  ms")
        print(f"{label:<28} {'per message':<22} {ms(span) / len(stamps):>9.3f}  ms")
        # The cost of one more entry as the list grows: the first and the last tenth of the burst.
        tenth = len(stamps) // 10
        if tenth >= 2:
            ordered = sorted(stamps)
            for what, part in (("per msg, first tenth", ordered[:tenth]), ("per msg, last tenth", ordered[-tenth:])):
                print(f"{label:<28} {what:<22} {ms(part[-1] - part[0]) / (len(part) - 1):>9.3f}  ms")
    shown = len(wanted & log.shown.keys())
    print(f"{label:<28} {'shown':<22} {shown:>9d}  of {count}")
    return 0


def paced(port, recipient, prefix, count, log, label):
    s = sock()
    to_list, to_show, missed = [], [], 0
    for i in range(1, count + 1):
        name = f"{prefix}-{i:04d}.rtf"
        data = f"usr|{recipient}|bench|{name}".encode("cp1252")
        t_send = time.monotonic()
        s.sendto(data, ("255.255.255.255", port))
        deadline = t_send + WAIT
        while name not in log.shown and time.monotonic() < deadline:
            if not log.poll():
                time.sleep(0.0005)
        if name in log.shown:
            to_show.append(ms(log.shown[name] - t_send))
            if name in log.listed:
                to_list.append(ms(log.listed[name] - t_send))
        else:
            missed += 1
        time.sleep(0.01)  # let the client settle between messages
    for what, values in (("send→listed", to_list), ("send→shown", to_show)):
        if values:
            q = statistics.quantiles(values, n=10)[-1] if len(values) >= 2 else values[0]
            print(f"{label:<28} {what:<22} {statistics.median(values):>9.2f} {q:>9.2f} "
                  f"{max(values):>9.2f}  ms  (n={len(values)})")
    if missed:
        print(f"{label:<28} {'not shown within 5 s':<22} {missed:>9d}")
    return 0


def main():
    mode, port, recipient, prefix, count, path, label = sys.argv[1:8]
    log = Log(path)
    log.poll()
    run = burst if mode == "burst" else paced
    return run(int(port), recipient, prefix, int(count), log, label)


if __name__ == "__main__":
    sys.exit(main())
