#!/usr/bin/env bash
# Start-up benchmark of the client: how long the real program takes from process start until it is
# resident, and how much memory it holds once idle. Not a test; prints a small table.
#
# usage: bench/startup/run.sh [-n RUNS] [PROGRAM]
#   PROGRAM defaults to $TIDINGS_BIN, then build/client/Tidings. RUNS defaults to 10.
# Runs on the offscreen platform, and under Xvfb as well when Xvfb is installed. Everything happens in a
# private network namespace (the program broadcasts when it starts); every process started here is
# ended by its PID.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

runs=10
if [ "${1:-}" = "-n" ]; then
    runs=$2
    shift 2
fi
program=${1:-${TIDINGS_BIN:-$repo/build/client/Tidings}}
[ -x "$program" ] || {
    echo "run.sh: no program at $program (build it, or name it)" >&2
    exit 2
}
program=$(realpath "$program")

# Only a loopback interface: a namespace of our own. Otherwise move into one.
if ip -o link show | awk -F': ' '$2 != "lo"' | grep -q .; then
    exec "$repo/scripts/netns-run" bash "$0" -n "$runs" "$program"
fi
if [ -x /usr/bin/python3 ]; then py=/usr/bin/python3; else py=python3; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tidings-bench.XXXXXX")
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The shared folder: settings, one administrator profile for whoever runs this, the group table, and a
# week of messages so that the purge at start-up has files to look at.
shared=$work/shared
mkdir -p "$shared/Messages" "$work/pc" "$work/tmp"
printf '[WinSock]\r\nPort=5891\r\n[Profile]\r\nType=login\r\n[MsgRetention]\r\nDays=7\r\n' >"$shared/TidingsSys.ini"
"$py" - "$shared" "$(id -un)" <<'PY'
import datetime, os, sys
shared, login = sys.argv[1], sys.argv[2]
rec = ("001" + "a" + "p" + "xooooooooooooooo" + "y" + " " + login.ljust(24)[:24] + "Benchmark".ljust(40)
       + "g" + "Tidings.wav".ljust(16) + "10" + "0".ljust(8) + "f" + "f" + " " * 30 + "\r")
assert len(rec) == 147
open(os.path.join(shared, "TidingsUsr.dat"), "wb").write(rec.encode("cp1252"))
groups = "".join(f"{n:02d}" + ("All Users" if n == 1 else "").ljust(20) + "\r" for n in range(1, 17))
open(os.path.join(shared, "TidingsGrp.dat"), "wb").write(groups.encode("cp1252"))
now = datetime.datetime.now()
for i in range(200):
    stamp = (now - datetime.timedelta(hours=i)).strftime("%Y%m%d%H%M%S")
    open(os.path.join(shared, "Messages", stamp + ".rtf"), "w").write("{\\rtf1 benchmark}")
PY
cp "$program" "$work/pc/Tidings"
printf '[DataPath]\r\nPath=%s\r\n' "$shared" >"$work/pc/Tidings.ini"

common=("TMPDIR=$work/tmp" "HOME=$work" LC_ALL=C.UTF-8)
echo "Tidings start-up: $program"
printf '%-10s %-16s %9s %9s %9s\n' platform measure median min max
"$py" "$here/measure.py" "$work/pc/Tidings" "$runs" offscreen QT_QPA_PLATFORM=offscreen "${common[@]}"

if command -v Xvfb >/dev/null; then
    : >"$work/display"
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    if [ -s "$work/display" ]; then
        "$py" "$here/measure.py" "$work/pc/Tidings" "$runs" xvfb QT_QPA_PLATFORM=xcb \
            "DISPLAY=:$(head -n 1 "$work/display")" "${common[@]}"
    else
        echo "xvfb: Xvfb did not start" >&2
    fi
else
    echo "xvfb: not installed, skipped"
fi
