#!/usr/bin/env python3
"""The long run's sending PC: writes message files into the shared folder and broadcasts their datagrams,
COUNT messages spread over SECONDS, to single users and to groups, at random:

  ok       the file is written whole, then the datagram sent (as the program does);
  late     the datagram first, the file 0.3 to 3 s later;
  deleted  written and sent, then deleted again 0 to 2 s later;
  never    a datagram for a file that is never written.

Half of the files are written as the program writes them: the name taken by an empty file first, the
text then renamed over it. PAUSES times the sending stops for 6.5 s, right after a probe: a message to
the first group (everybody) whose fate is late (1.5 to 3 s), never, late, ok, late and deleted in
turn. Being the last message for a while, every client tries to load it to the end. Every step goes to the journal (tab separated,
times in seconds since the epoch): "send FILE KIND TARGET FATE TIME PROBE", "write FILE TIME LENGTH",
"delete FILE TIME".

usage: driver.py MESSAGES_DIR PORT JOURNAL COUNT SECONDS SEED USERS GROUP_MASKS PAUSES
  USERS: comma separated user ids; GROUP_MASKS: comma separated 16-character group masks.
"""
import heapq
import os
import random
import socket
import sys
import time

FATES = [("ok", 0.90), ("late", 0.05), ("deleted", 0.03), ("never", 0.02)]
PROBE_FATES = ["late", "never", "late", "ok", "late", "deleted"]
PAUSE = 6.5  # s: longer than a client keeps trying to load a file


def main():
    msgs, port, journal_path, count, seconds, seed, users, masks, pauses = sys.argv[1:10]
    port, count, seconds, pauses = int(port), int(count), float(seconds), int(pauses)
    users, masks = users.split(","), masks.split(",")
    rnd = random.Random(int(seed))
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    journal = open(journal_path, "w", buffering=1)
    later = []  # (time, number, action, file, number, target)

    def note(*fields):
        journal.write("\t".join(str(f) for f in fields) + "\n")

    def write(name, number, target):
        path = os.path.join(msgs, name)
        text = ("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Long run message %d to %s, file %s\\par}"
                % (number, target, name)).encode()
        try:
            if number % 2:
                open(path, "wb").close()
                with open(path + ".part", "wb") as f:
                    f.write(text)
                os.replace(path + ".part", path)
            else:
                with open(path, "wb") as f:
                    f.write(text)
            note("write", name, "%.3f" % time.time(), len(text))
        except OSError as e:
            note("write-failed", name, "%.3f" % time.time(), e.errno)

    def delete(name):
        try:
            os.unlink(os.path.join(msgs, name))
            note("delete", name, "%.3f" % time.time())
        except OSError as e:
            note("delete-failed", name, "%.3f" % time.time(), e.errno)

    def due(until):
        while later and later[0][0] <= until:
            _, _, action, name, number, target = heapq.heappop(later)
            if action == "write":
                write(name, number, target)
            else:
                delete(name)

    def wait_until(moment):
        while True:
            due(time.time())
            left = moment - time.time()
            if left <= 0:
                return
            time.sleep(min(left, 0.05))

    start, paused, probes = time.time(), 0.0, 0
    for i in range(count):
        wait_until(start + paused + i * seconds / count)
        name = "lr-%05d.rtf" % i
        probe = pauses and i % (count // (pauses + 1) or 1) == 0 and 0 < i and probes < pauses
        r, fate = rnd.random(), FATES[-1][0]
        for f, share in FATES:
            if r < share:
                fate = f
                break
            r -= share
        if probe:
            fate = PROBE_FATES[probes % len(PROBE_FATES)]
            kind, target = "grp", masks[0]
            datagram = "grp|%s|longrun|%s" % (target, name)
        elif rnd.random() < 0.7:
            kind, target = "usr", rnd.choice(users)
            datagram = "usr|%s|longrun|%s" % (target, name)
        else:
            kind, target = "grp", rnd.choice(masks)
            datagram = "grp|%s|longrun|%s" % (target, name)
        if fate in ("ok", "deleted"):
            write(name, i, target)
        try:
            sock.sendto(datagram.encode("cp1252"), ("255.255.255.255", port))
            note("send", name, kind, target, fate, "%.3f" % time.time(), "probe" if probe else "")
        except OSError as e:
            note("send-failed", name, kind, target, fate, "%.3f" % time.time(), e.errno)
        if fate == "late":
            delay = rnd.uniform(1.5, 3.0) if probe else rnd.uniform(0.3, 3.0)
            heapq.heappush(later, (time.time() + delay, i, "write", name, i, target))
        elif fate == "deleted":
            heapq.heappush(later, (time.time() + rnd.uniform(0.0, 2.0), i, "delete", name, i, target))
        if probe:
            probes += 1
            wait_until(time.time() + PAUSE)
            paused += PAUSE
    while later:
        wait_until(later[0][0])
    note("end", "%.3f" % time.time())


if __name__ == "__main__":
    main()
