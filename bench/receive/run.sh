#!/usr/bin/env bash
# Receive benchmark of the client, on the virtual LAN of the end-to-end tests (two PCs on a private
# bridge, in a network namespace of this run's own). Not a test; prints a small table.
#
#   burst:   BURST distinct addressed messages broadcast from another PC as fast as it can send;
#            how many the client lists, and the time from the first send to the last list entry.
#   latency: LATENCY messages one at a time, each sent once the previous one is shown; time from the
#            send to the client's "listed" and "showed" lines (median, 90th percentile, worst).
#
# usage: bench/receive/run.sh [-b BURST] [-l LATENCY] [-r RMEM_MAX] [PROGRAM]
#   PROGRAM defaults to $TIDINGS_BIN, then build/client/Tidings. BURST defaults to 1000, LATENCY to 100.
#   RMEM_MAX (default 212992, Debian's default; "keep" leaves the machine's value): the kernel's limit on
#   socket receive buffers while the client starts. The limit is the machine's (a network namespace
#   only reads it): it is set just before each client start and put back as soon as the client has its
#   buffer (the kernel grants the buffer when it is asked for), and on exit.
# Needs root (namespaces). The client's standard error goes through stamp.py, which stamps each line
# with the machine's monotonic clock as it arrives; send.py stamps its sends with the same clock.
# Everything started here is ended by the test bed's teardown, by PID and by namespace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

burst=1000
latency=100
rmem=212992
while [ $# -gt 0 ]; do
    case $1 in
    -b) burst=$2; shift 2 ;;
    -l) latency=$2; shift 2 ;;
    -r) rmem=$2; shift 2 ;;
    *) break ;;
    esac
done
program=${1:-${TIDINGS_BIN:-$repo/build/client/Tidings}}
[ -x "$program" ] || {
    echo "run.sh: no program at $program (build it, or name it)" >&2
    exit 2
}
export TIDINGS_BIN
TIDINGS_BIN=$(realpath "$program")
[ "$(id -u)" -eq 0 ] || {
    echo "run.sh: needs root (it builds a virtual LAN of network namespaces, as the lan tests do)" >&2
    exit 2
}

# The network namespace the bench was started in, where the receive-buffer limit can be written; the
# descriptor survives lan_init's move into a namespace of the bench's own.
[ -n "${BENCH_HOST_NETNS_FD:-}" ] || {
    exec {BENCH_HOST_NETNS_FD}</proc/self/ns/net
    export BENCH_HOST_NETNS_FD
}
source "$repo/tests/lan/lanlib.sh"
lan_say() { :; }
lan_init -b "$burst" -l "$latency" -r "$rmem" "$TIDINGS_BIN"
host_sysctl() { nsenter --net="/proc/$$/fd/$BENCH_HOST_NETNS_FD" sysctl -q "$@"; }
rmem_saved=$(cat /proc/sys/net/core/rmem_max)
limit_rmem() { [ "$rmem" = keep ] || host_sysctl -w "net.core.rmem_max=$rmem"; }
restore_rmem() { [ "$rmem" = keep ] || host_sysctl -w "net.core.rmem_max=$rmem_saved"; }
trap 'rc=$?; restore_rmem; (exit $rc); lan_teardown' EXIT

lan_usr_rec 1 root mode=c groups=xooooooooooooooo
lan_add_pc pc-recv
lan_add_pc pc-send
sys=$(lan_shared)/TidingsSys.ini
msgs=$(lan_shared)/Messages
lan_python - "$msgs" "$burst" "$latency" <<'PY'
import os, sys
folder, burst, latency = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
body = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Message %s: the printer on the second floor is fixed.\\par}"
for prefix, count in (("quiet", burst), ("loud", burst), ("lat", latency), ("latx", latency)):
    for i in range(1, count + 1):
        name = f"{prefix}-{i:04d}.rtf"
        with open(os.path.join(folder, name), "w") as f:
            f.write(body % name)
PY
chmod 644 "$msgs"/*.rtf

# start_client LABEL: starts the client on pc-recv with its standard error stamped into a log of its
# own; sets client (its PID) and stamped (the log).
start_client() {
    stamped=$LAN_DIR/logs/recv-$1.log
    local fifo=$LAN_DIR/run/recv-$1.fifo
    mkfifo "$fifo"
    : >"$stamped"
    lan_python "$here/stamp.py" "$stamped" <"$fifo" &
    LAN_PIDS+=("$!")
    _lan_as_argv pc-recv
    limit_rmem
    "${LAN_ARGV[@]}" "$(lan_pc_dir pc-recv)/Tidings" >/dev/null 2>"$fifo" &
    client=$!
    LAN_PIDS+=("$client")
    local deadline=$((SECONDS + 30))
    until grep -q 'Tidings is resident' "$stamped"; do
        if ! lan_alive "$client" || [ $SECONDS -ge $deadline ]; then lan_fail "the client did not start: $(cat "$stamped")"; fi
        sleep 0.05
    done
    restore_rmem
}

# socket_figures: the client socket's receive buffer as the kernel granted it, and datagrams it dropped.
socket_figures() {
    local inodes
    inodes=$(find "/proc/$client/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n' | paste -sd,)
    # shellcheck disable=SC2016
    lan_in pc-recv awk -v p=":$(printf '%04X' "$LAN_PORT")" -v inodes="$inodes" '
        BEGIN { n = split(inodes, l, ","); for (i = 1; i <= n; i++) own[l[i]] = 1 }
        NR > 1 && substr($2, length($2) - 4) == p && ($10 in own) { print $NF }' /proc/net/udp | head -n 1
}

send() { lan_in pc-send "$LAN_PY" "$here/send.py" "$@"; }

echo "Tidings receive: $TIDINGS_BIN"
echo "net.core.rmem_max = $([ "$rmem" = keep ] && echo "$rmem_saved" || echo "$rmem") bytes while the client starts (it asks for 4 MiB; the kernel grants at most this, doubled)"
printf '%-28s %-22s %9s\n' run measure value
for mode in quiet loud; do
    if [ $mode = loud ]; then lan_set_ini "$sys" Messages ShowRecent True; else lan_set_ini "$sys" Messages ShowRecent False; fi
    start_client "burst-$mode"
    label="burst ShowRecent=$([ $mode = loud ] && echo True || echo False)"
    send burst "$LAN_PORT" root "$mode" "$burst" "$stamped" "$label"
    printf '%-28s %-22s %9s\n' "$label" "socket drops" "$(socket_figures)"
    rb=$(lan_in pc-recv ss -uamnH "sport = :$LAN_PORT" 2>/dev/null | grep -o 'rb[0-9]*' | head -n 1 || true)
    [ -n "$rb" ] && printf '%-28s %-22s %9s\n' "$label" "receive buffer" "${rb#rb}"
    lan_stop "$client"
done

echo
printf '%-28s %-22s %9s %9s %9s\n' run measure median p90 worst
lan_set_ini "$sys" Messages ShowRecent True
start_client latency-offscreen
send paced "$LAN_PORT" root lat "$latency" "$stamped" "latency offscreen"
lan_stop "$client"
if command -v Xvfb >/dev/null; then
    lan_xvfb pc-recv
    start_client latency-xvfb
    send paced "$LAN_PORT" root latx "$latency" "$stamped" "latency xvfb"
    lan_stop "$client"
else
    echo "xvfb: not installed, skipped"
fi
