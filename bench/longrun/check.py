#!/usr/bin/env python3
"""Reads what a long run left behind and prints its figures; exits 1 when something was lost.

usage: check.py RUN_DIR MESSAGES_DIR USER_GROUPS
  RUN_DIR holds journal.tsv (driver.py), lives.tsv, samples.tsv and idle.tsv (run.sh); the clients'
  logs are named in lives.tsv. USER_GROUPS: comma separated user=mask pairs.

A message counts as lost when a client that was up when it was sent did not list it, when a client
listed it twice or listed one not addressed to it, when a client gave up as unreachable a file that was
on the share, when it showed a message before its file held the text, and when a file written and never
deleted is missing from the server or differs from what was written. A write that the share refused the
sending PC is reported, not counted: the message was never on the share. Datagrams sent within half a second
of a client's start or kill are not counted either way.
"""
import collections
import datetime
import os
import re
import sys

MARGIN = 0.5       # s around a client's start and kill
GIVE_UP = 5.0      # s the client keeps trying to load a message file
VISIBLE = 1.6      # s a file written on one PC may take to show whole on another (attribute cache, retry step)
START_LIMIT = 10.0  # s a client may take to become resident
STAMP = re.compile(r"^(.*) @(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})$")


def epoch(text):
    t = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%f")
    return t.replace(tzinfo=datetime.timezone.utc).timestamp()


def log_lines(path):
    with open(path, errors="replace") as f:
        for line in f:
            m = STAMP.match(line.rstrip("\n"))
            if m:
                yield m.group(1), epoch(m.group(2))


def main():
    run, msgs, user_groups = sys.argv[1:4]
    groups = dict(pair.split("=") for pair in user_groups.split(","))
    sent, writes, deletes, refused, end = {}, {}, {}, {}, None
    for line in open(os.path.join(run, "journal.tsv")):
        f = line.rstrip("\n").split("\t")
        if f[0] == "send":
            sent[f[1]] = {"kind": f[2], "target": f[3], "fate": f[4], "at": float(f[5]),
                          "probe": len(f) > 6 and f[6] == "probe"}
        elif f[0] == "write":
            writes[f[1]] = float(f[2])
        elif f[0] == "delete":
            deletes[f[1]] = float(f[2])
        elif f[0] == "write-failed":
            refused[f[1]] = os.strerror(int(f[3]))
        elif f[0] == "end":
            end = float(f[1])

    def addressed(name, user):
        m = sent[name]
        if m["kind"] == "usr":
            return m["target"] == user
        return any(a == "x" and b == "x" for a, b in zip(m["target"], groups[user]))

    problems = collections.Counter()
    examples = collections.defaultdict(list)

    def problem(kind, text):
        problems[kind] += 1
        if len(examples[kind]) < 5:
            examples[kind].append(text)

    lives = [line.rstrip("\n").split("\t") for line in open(os.path.join(run, "lives.tsv"))]
    listed_total = collections.Counter()
    loads = collections.Counter()
    for pc, log, pid, spawned, killed, status in lives:
        resident, listed, listed_at, shown, failed = None, collections.Counter(), {}, {}, {}
        for text, at in log_lines(log):
            if text.startswith("Tidings is resident"):
                resident = at
            elif text.startswith("Tidings listed message "):
                listed[text.split()[3]] += 1
                listed_at.setdefault(text.split()[3], at)
            elif text.startswith("Tidings showed message "):
                shown.setdefault(text.split()[3], at)
            elif text.startswith("Tidings could not load message "):
                failed.setdefault(text.split()[5], at)
        if status not in ("killed", "running"):
            problem("crash", "%s pid %s ended with status %s" % (pc, pid, status))
        if resident is None:
            # A client killed while it starts is part of the run; one that takes longer than a start
            # may take is not.
            up_for = (float(killed) if killed else end) - float(spawned)
            if status != "killed" or up_for > START_LIMIT:
                problem("no start", "%s pid %s was not resident after %.1f s" % (pc, pid, up_for))
            continue
        until = float(killed) if killed else end
        for name, m in sent.items():
            if not addressed(name, pc):
                if listed[name]:
                    problem("listed, not addressed", "%s listed %s" % (pc, name))
                continue
            if resident + MARGIN <= m["at"] <= until - MARGIN and not listed[name]:
                problem("not listed", "%s (%s) did not list %s sent at %.3f" % (pc, pid, name, m["at"]))
            # The last message for a while is loaded to the end: shown when its file came, given up
            # when it never did.
            if m["probe"] and listed[name] and listed_at[name] + GIVE_UP + MARGIN <= until:
                loads["probes"] += 1
                if m["fate"] in ("ok", "late") and name not in shown:
                    problem("probe not shown", "%s did not show %s (%s)" % (pc, name, m["fate"]))
                elif m["fate"] == "never" and name not in failed:
                    problem("probe not given up", "%s did not give %s up" % (pc, name))
        for name, n in listed.items():
            listed_total[pc] += 1
            if n > 1:
                problem("listed twice", "%s listed %s %d times" % (pc, name, n))
        for name, at in shown.items():
            loads["shown"] += 1
            m = sent.get(name)
            if m and m["fate"] == "never":
                problem("shown without a file", "%s showed %s" % (pc, name))
            elif name in writes and at < writes[name]:
                problem("shown before written", "%s showed %s %.3f s before it was written" % (pc, name, writes[name] - at))
        for name, at in failed.items():
            loads["given up"] += 1
            m = sent.get(name)
            if not m or m["fate"] in ("never", "deleted"):
                continue
            written = writes.get(name)
            if written is not None and written + VISIBLE <= at:
                problem("given up while on the share",
                        "%s gave %s up %.3f s after it was written" % (pc, name, at - written))

    on_server = 0
    for name, m in sent.items():
        path = os.path.join(msgs, name)
        if m["fate"] in ("ok", "late") and name not in refused:
            try:
                data = open(path, "rb").read()
            except OSError:
                problem("file gone", name)
                continue
            on_server += 1
            if ("file %s\\par}" % name).encode() not in data:
                problem("file changed", name)
        elif m["fate"] == "deleted" and name in deletes and os.path.exists(path):
            problem("deleted file back", name)

    kills = sum(1 for life in lives if life[5] == "killed")
    fates = collections.Counter(m["fate"] for m in sent.values())
    print("messages sent      %d (%s) over %.0f s" % (len(sent), ", ".join("%s %d" % kv for kv in sorted(fates.items())),
                                                   end - min(m["at"] for m in sent.values())))
    print("client lives       %d, %d killed and restarted" % (len(lives), kills))
    print("listed             %s" % ", ".join("%s %d" % kv for kv in sorted(listed_total.items())))
    print("loads              shown %d, given up %d (deleted or never written files among them); "
          "%d probes loaded to the end" % (loads["shown"], loads["given up"], loads["probes"]))
    print("files on server    %d of %d written and not deleted" % (on_server, fates["ok"] + fates["late"] - len(refused)))
    if refused:
        print("writes the share refused the sending PC: %d (%s)"
              % (len(refused), ", ".join("%s %s" % kv for kv in sorted(refused.items())[:5])))
    for kind, text in resources(run):
        problem(kind, text)
    lost = sum(problems.values())
    print("lost               %d" % lost)
    for kind, n in sorted(problems.items()):
        print("  %-24s %d: %s" % (kind, n, "; ".join(examples[kind])))
    return 1 if lost else 0


def resources(run):
    """Prints descriptors and wake-ups when idle, before and after, and memory against the list's
    length; gives the problems: a client with more descriptors or more wake-ups after the messages than
    before them."""
    found = []
    idle = [line.rstrip("\n").split("\t") for line in open(os.path.join(run, "idle.tsv"))]
    before = {}
    for when, pc, pid, fds, wakeups, seconds in idle:
        rate = int(wakeups) / float(seconds)
        print("idle %-6s %-6s pid %-7s descriptors %-4s main-thread wake-ups %.1f/s" % (when, pc, pid, fds, rate))
        if when == "before":
            before[pid] = (int(fds), rate)
        elif pid in before:
            if int(fds) > before[pid][0]:
                found.append(("descriptors left", "%s has %s open, %d before" % (pc, fds, before[pid][0])))
            if rate > before[pid][1] + 0.5:
                found.append(("timers left", "%s wakes %.1f/s when idle, %.1f/s before" % (pc, rate, before[pid][1])))
    samples = collections.defaultdict(list)
    for line in open(os.path.join(run, "samples.tsv")):
        _at, pc, pid, rss_kb, _fds, listed = line.rstrip("\n").split("\t")
        samples[(pc, pid)].append((int(listed), int(rss_kb) * 1024))
    for (pc, pid), points in sorted(samples.items()):
        points = [p for p in points if p[0] > 0]
        if len(points) < 3 or points[-1][0] - points[0][0] < 100:
            continue
        n = len(points)
        mx = sum(p[0] for p in points) / n
        my = sum(p[1] for p in points) / n
        sxx = sum((p[0] - mx) ** 2 for p in points)
        slope = sum((p[0] - mx) * (p[1] - my) for p in points) / sxx
        print("memory %-6s pid %-7s %d listed: resident %.1f -> %.1f MB, %.0f bytes per listed message"
              % (pc, pid, points[-1][0], points[0][1] / 2**20, points[-1][1] / 2**20, slope))
    return found


if __name__ == "__main__":
    sys.exit(main())
