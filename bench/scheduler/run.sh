#!/usr/bin/env bash
# Scheduler benchmark on the virtual LAN of the end-to-end tests (two PCs on a private bridge, in a
# network namespace of this run's own). Not a test; prints a small table.
#
#   burst: COUNT schedules (two in three to single users, one in three to groups), all due in the same
#          minute on the real clock: how many datagrams arrive on another PC, and the time from the
#          minute boundary to the first and to the last of them.
#   idle:  the scheduler's processor time and its wake-ups (context switches) over IDLE seconds with
#          the same list loaded and nothing due.
#
# usage: bench/scheduler/run.sh [-n COUNT] [-i IDLE] [PROGRAM]
#   PROGRAM defaults to $TIDINGSSCH_BIN, then build/scheduler/TidingsSch. COUNT defaults to 999 (the
#   most the schedule file holds), IDLE to 60.
# Needs root (namespaces). The schedules are written for the next minute that is at least 15 s away, so
# a run waits up to 75 s for it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

count=999
idle=60
while [ $# -gt 0 ]; do
    case $1 in
    -n) count=$2; shift 2 ;;
    -i) idle=$2; shift 2 ;;
    *) break ;;
    esac
done
program=${1:-${TIDINGSSCH_BIN:-$repo/build/scheduler/TidingsSch}}
[ -x "$program" ] || {
    echo "run.sh: no program at $program (build it, or name it)" >&2
    exit 2
}
[ "$(id -u)" -eq 0 ] || {
    echo "run.sh: needs root (it builds a virtual LAN of network namespaces, as the lan tests do)" >&2
    exit 2
}
export TIDINGSSCH_BIN
TIDINGSSCH_BIN=$(realpath "$program")
# lanlib checks for the client program; the scheduler bench starts none.
export TIDINGS_BIN=${TIDINGS_BIN:-$TIDINGSSCH_BIN}

source "$repo/tests/lan/lanlib.sh"
lan_say() { :; }
lan_init -n "$count" -i "$idle" "$TIDINGSSCH_BIN"

shared=$(lan_shared)
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-sched
lan_set_ini "$shared/TidingsSys.ini" Time Format 24hr
lan_grp_table "All Users" "Sales" "Stores"
lan_add_pc pc-sched
lan_add_pc pc-watch

# The minute: the next one at least 15 s away, on this machine's local clock (the scheduler's).
now=$(date +%s)
due=$(((now + 15 + 59) / 60 * 60))
hhmm=$(date -d "@$due" +%H:%M)
day=$(date -d "@$due" +%m/%d/%Y)
lan_python - "$shared" "$count" "$day" "$hhmm" <<'PY'
import os, sys
shared, count, day, hhmm = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
groups = ["All Users", "Sales", "Stores"]
def field(text, width):
    return text.encode("cp1252")[:width].ljust(width, b" ")
with open(os.path.join(shared, "TidingsSch.dat"), "wb") as f:
    for n in range(1, count + 1):
        name = f"bench{n:03d}.rtf"
        if n % 3 == 0:
            kind, date, rcpt, to = "Daily", "", "Grp", groups[n % 3]
        else:
            kind, date, rcpt, to = "Once", day, "Usr", f"user{n:03d}"
        rec = (field(f"{n:03d}", 3) + field(kind, 6) + field(date, 10) + field("", 3) + field(hhmm, 8)
               + field(rcpt, 3) + field("01", 2) + field("bench", 24) + field(to, 24) + field(name, 128) + b"\r")
        f.write(rec)
        with open(os.path.join(shared, "Messages", name), "w") as m:
            m.write("{\\rtf1\\ansi Scheduled %s.\\par}" % name)
PY

lan_spawn_scheduler pc-sched
sched=$LAN_PID
deadline=$((SECONDS + 30))
until grep -q 'TidingsSch is resident' "$LAN_LOG"; do
    if ! lan_alive "$sched" || [ $SECONDS -ge $deadline ]; then lan_fail "the scheduler did not start: $(cat "$LAN_LOG")"; fi
    sleep 0.05
done

echo "TidingsSch: $TIDINGSSCH_BIN"
echo "$count schedules due at $hhmm (the clock of this machine); the burst is received on another PC"
ready=$LAN_DIR/run/listen.ready
wait_for=$((due - $(date +%s) + 20))
lan_in pc-watch "$LAN_PY" "$here/listen.py" "$LAN_PORT" "$(lan_pc_ip pc-sched)" "$count" "$wait_for" "$ready" ||
    echo "(not every datagram arrived once)"
grep -h 'schedules due' "$LAN_LOG" | tail -n 1

# Idle: nothing is due for the next minutes.
sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$sched/stat"; }
switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' /proc/"$sched"/task/*/status; }
c0=$(cpu) s0=$(switches) t0=$(date +%s.%N)
sleep "$idle"
c1=$(cpu) s1=$(switches) t1=$(date +%s.%N)
awk -v c=$((c1 - c0)) -v hz="$ticks" -v s=$((s1 - s0)) -v t0="$t0" -v t1="$t1" 'BEGIN {
    span = t1 - t0
    printf "%-40s %7.1f s\n", "idle span", span
    printf "%-40s %7.3f %%\n", "processor time while idle", 100 * c / hz / span
    printf "%-40s %7.1f /s\n", "context switches while idle (all threads)", s / span
}'
lan_stop "$sched"
