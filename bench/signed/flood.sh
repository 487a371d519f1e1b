#!/usr/bin/env bash
# The client under a flood of forged signed datagrams, on the virtual LAN of the end-to-end tests (two
# PCs on a private bridge, in a network namespace of this run's own). Not a test; prints a small table.
#
# For a client that trusts a key (each forged datagram costs it one signature check) and one that does
# not (the signed kind is unknown to it): the datagrams sent in SECONDS at each RATE, the processor time
# the client used meanwhile (user and system, from /proc), and how long a message sent right after the
# flood took to be listed.
#
# usage: bench/signed/flood.sh [-s SECONDS] [-r RATES] [PROGRAM [SCHEDULER]]
#   SECONDS defaults to 5, RATES (datagrams a second, comma separated; 0: as fast as the sender can) to
#   1000,5000,0. PROGRAM defaults to $TIDINGS_BIN, then build/client/Tidings; SCHEDULER (which makes
#   the signing key) to build/scheduler/TidingsSch beside it. Needs root (namespaces).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

seconds=5
rates=1000,5000,0
while [ $# -gt 0 ]; do
    case $1 in
    -s) seconds=$2; shift 2 ;;
    -r) rates=$2; shift 2 ;;
    *) break ;;
    esac
done
program=${1:-${TIDINGS_BIN:-$repo/build/client/Tidings}}
scheduler=${2:-$(dirname "$(dirname "$program")")/scheduler/TidingsSch}
for p in "$program" "$scheduler"; do
    [ -x "$p" ] || {
        echo "flood.sh: no program at $p (build it, or name it)" >&2
        exit 2
    }
done
[ "$(id -u)" -eq 0 ] || {
    echo "flood.sh: needs root (it builds a virtual LAN of network namespaces, as the lan tests do)" >&2
    exit 2
}
export TIDINGS_BIN
TIDINGS_BIN=$(realpath "$program")
scheduler=$(realpath "$scheduler")
source "$repo/tests/lan/lanlib.sh"
source "$repo/tests/lan/lan_msg.sh"
lan_say() { :; }
lan_init -s "$seconds" -r "$rates" "$TIDINGS_BIN" "$scheduler"

lan_usr_rec 1 root mode=c groups=xooooooooooooooo wav=None
lan_add_pc pc-recv
lan_add_pc pc-flood
# A real key (its id is what the forger copies); the secret key stays in the run's folder.
public=$(lan_in pc-recv env XDG_CONFIG_HOME="$LAN_DIR/run/keys" "$scheduler" --make-key 2>/dev/null)
key_id=$(lan_python -c 'import base64, sys; print(base64.b64encode(base64.b64decode(sys.argv[1])[:6]).decode())' "$public")
ini=$(lan_pc_dir pc-recv)/Tidings.ini
plain_ini=$(cat "$ini")

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
n=0

echo "Tidings under a flood of forged signed datagrams: $TIDINGS_BIN, $seconds s each"
printf '%-8s %8s %10s %10s %9s %8s %14s\n' client rate sent "sent/s" "cpu s" "cpu %" "next message"
for mode in unkeyed keyed; do
    printf '%s\r\n' "$plain_ini" >"$ini"
    [ $mode = keyed ] && printf '[Security]\r\nTrustedKeys=%s\r\n' "$public" >>"$ini"
    lan_start_tidings pc-recv
    client=$LAN_PID log=$LAN_LOG
    for rate in ${rates//,/ }; do
        before=$(cpu_ticks "$client")
        sent=$(lan_in pc-flood "$LAN_PY" "$here/flood.py" "$LAN_PORT" "$key_id" "$seconds" "$rate")
        # What the client still had queued when the sender stopped counts too: a message behind the
        # flood shows when it is through.
        n=$((n + 1))
        lan_msg_rtf "after-$n.rtf"
        t0=$(date +%s.%N)
        lan_send pc-flood "usr|root|bench|after-$n.rtf"
        lan_wait_listed "$log" "after-$n.rtf" 120 || lan_fail "the message after the flood was not listed"
        t1=$(date +%s.%N)
        after=$(cpu_ticks "$client")
        lan_alive "$client" || lan_fail "the client ended under the flood"
        awk -v mode="$mode" -v rate="$rate" -v sent="$sent" -v s="$seconds" -v ticks="$ticks" -v cpu=$((after - before)) \
            -v t0="$t0" -v t1="$t1" 'BEGIN {
                printf "%-8s %8s %10d %10.0f %9.2f %8.1f %12.3f s\n", mode, rate == 0 ? "max" : rate, sent, sent / s,
                    cpu / ticks, 100 * cpu / ticks / (s + t1 - t0), t1 - t0 }'
    done
    [ $mode = keyed ] && echo "keyed client's log: $(grep -c 'Tidings ignored' "$log") lines about refused datagrams" \
        "($(grep -o 'and [0-9]* more not logged' "$log" | awk '{ n += $2 } END { print n + 0 }') more not logged)"
    lan_stop "$client"
done
