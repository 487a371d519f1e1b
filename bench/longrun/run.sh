#!/usr/bin/env bash
# The long run: four client PCs on the virtual LAN of the end-to-end tests, a fifth PC that sends
# MESSAGES messages over SECONDS to single users and to groups (bench/longrun/driver.py: files written
# late, deleted, or never written, at random), clients killed (SIGKILL) and started again at random,
# RESTARTS times in all (never pc-1, whose memory is followed through the whole run). The shared
# folder is a Samba share mounted on every PC (-f smb, the default when the tools are there) or a plain
# folder (-f local). Not a test by default; prints its figures (check.py) and exits 1 when a message
# was lost, a client crashed, or a file on the server was lost or changed.
#
# Figures: messages and their fates; lists per client; loads shown and given up; the files on the
# server; per client, open descriptors and main-thread wake-ups per second when idle, before the
# messages and after them (a timer left running wakes the thread); resident memory of pc-1 against the
# length of its message list, as bytes per listed message.
#
# usage: bench/longrun/run.sh [-n MESSAGES] [-s SECONDS] [-k RESTARTS] [-p PAUSES] [-f smb|local] [-w IDLE]
#                            [PROGRAM]
#   defaults 10000 messages, 240 s of sending, 12 restarts, 10 pauses of 6.5 s after a probe message
#   (driver.py), smb when available, 10 s idle measurements; PROGRAM
#   defaults to $TIDINGS_BIN, then build/client/Tidings. LONGRUN_SEED fixes the random choices;
#   LONGRUN_OUT names a folder that keeps the run's records and the clients' logs.
# Needs root (namespaces). Everything started here is ended by the test bed's teardown.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
args=("$@")

count=10000 seconds=240 restarts=12 share="" idle=10 pauses=10
while [ $# -gt 0 ]; do
    case $1 in
    -n) count=$2; shift 2 ;;
    -s) seconds=$2; shift 2 ;;
    -k) restarts=$2; shift 2 ;;
    -f) share=$2; shift 2 ;;
    -w) idle=$2; shift 2 ;;
    -p) pauses=$2; shift 2 ;;
    *) break ;;
    esac
done
TIDINGS_BIN=$(realpath -e "${1:-${TIDINGS_BIN:-$repo/build/client/Tidings}}") && [ -x "$TIDINGS_BIN" ] ||
    { echo "run.sh: no program to run (build it, or name it)" >&2 && exit 2; }
export TIDINGS_BIN
seed=${LONGRUN_SEED:-$RANDOM}
export LONGRUN_SEED=$seed

source "$repo/tests/lan/lanlib.sh"
source "$repo/tests/lan/lan_msg.sh"
source "$repo/tests/lan/lan_smb.sh"
lan_init "${args[@]}"
RANDOM=$seed
if [ -z "$share" ]; then
    share=local
    (lan_smb_require) >/dev/null 2>&1 && share=smb
fi
[ "$share" = local ] || lan_smb_require
run=$LAN_DIR/run/longrun
mkdir -p "$run"
: >"$run/lives.tsv"
: >"$run/samples.tsv"
: >"$run/idle.tsv"

# ---- the office ------------------------------------------------------------------------------------
pcs=(pc-1 pc-2 pc-3 pc-4)
declare -A groups_of=([pc-1]=xoxooooooooooooo [pc-2]=xxoooooooooooooo [pc-3]=xoxooooooooooooo [pc-4]=xxoooooooooooooo)
masks=xooooooooooooooo,oxoooooooooooooo,ooxooooooooooooo
lan_set_ini "$(lan_shared)/TidingsSys.ini" Profile Type computer
lan_set_ini "$(lan_shared)/TidingsSys.ini" Messages ShowRecent True
# Every entry that has a default is set, so that the clients have no reason to write the file.
lan_set_ini "$(lan_shared)/TidingsSys.ini" Signature Type computer
lan_set_ini "$(lan_shared)/TidingsSys.ini" Time Format 24hr
lan_set_ini "$(lan_shared)/TidingsSys.ini" MsgRetention Days 7
lan_grp_table "All Users" "Even" "Odd"
for i in "${!pcs[@]}"; do
    lan_usr_rec $((i + 1)) "${pcs[$i]}" notify=p wav=None groups="${groups_of[${pcs[$i]}]}"
done
[ "$share" = smb ] && lan_add_pc filesrv
for pc in "${pcs[@]}"; do lan_add_pc "$pc"; done
lan_add_pc pc-send
if [ "$share" = smb ]; then
    lan_smb_up filesrv "${pcs[@]}" pc-send
    outbox=$(lan_smb_path pc-send)/Messages
else
    outbox=$(lan_shared)/Messages
fi
cp "$(lan_shared)/TidingsSys.ini" "$run/TidingsSys.ini.before"

# ---- the clients' lives ----------------------------------------------------------------------------
declare -A pid_of=() life_of=()
declare -a life_pc=() life_log=() life_pid=() life_spawned=() life_killed=() life_status=()
now() { date +%s.%3N; }
now_ms() { date +%s%3N; }

start_client() {
    local pc=$1
    lan_spawn "$pc" TZ=UTC "QT_MESSAGE_PATTERN=%{message} @%{time yyyy-MM-ddThh:mm:ss.zzz}"
    local n=${#life_pc[@]}
    life_pc+=("$pc") life_log+=("$LAN_LOG") life_pid+=("$LAN_PID") life_spawned+=("$(now)")
    life_killed+=("") life_status+=("running")
    pid_of[$pc]=$LAN_PID life_of[$pc]=$n
}

# end_life PC STATUS [KILLED_AT]: records how the PC's current client ended.
end_life() {
    local n=${life_of[$1]}
    life_status[n]=$2 life_killed[n]=${3:-$(now)}
    pid_of[$1]=""
}

main_thread_switches() {
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }' "/proc/$1/task/$1/status"
}

# idle_figures WHEN: descriptors and main-thread wake-ups of every client over IDLE quiet seconds.
idle_figures() {
    local pc
    declare -A before=()
    for pc in "${pcs[@]}"; do before[$pc]=$(main_thread_switches "${pid_of[$pc]}"); done
    sleep "$idle"
    for pc in "${pcs[@]}"; do
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$pc" "${pid_of[$pc]}" "$(find "/proc/${pid_of[$pc]}/fd" -mindepth 1 | wc -l)" \
            $(($(main_thread_switches "${pid_of[$pc]}") - before[$pc])) "$idle" >>"$run/idle.tsv"
    done
}

sample() {
    local pc pid
    for pc in "${pcs[@]}"; do
        pid=${pid_of[$pc]}
        [ -n "$pid" ] && lan_alive "$pid" || continue
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$(now)" "$pc" "$pid" \
            "$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")" "$(find "/proc/$pid/fd" -mindepth 1 | wc -l)" \
            "$(grep -c '^Tidings listed message ' "${life_log[${life_of[$pc]}]}" || true)" >>"$run/samples.tsv"
    done
}

for pc in "${pcs[@]}"; do start_client "$pc"; done
for pc in "${pcs[@]}"; do
    lan_wait_resident "${pid_of[$pc]}" "${life_log[${life_of[$pc]}]}" "$LAN_TIMEOUT" || lan_fail "$pc did not start"
done
# A first message makes the clients set up what they set up once (sound, window, fonts).
lan_msg_rtf lr-warm-up.rtf
lan_send pc-send "grp|xooooooooooooooo|longrun|lr-warm-up.rtf"
for pc in "${pcs[@]}"; do
    lan_wait_shown "${life_log[${life_of[$pc]}]}" lr-warm-up.rtf 20 || lan_fail "$pc did not show the first message"
done
sleep 2
idle_figures before
sample

# ---- the run ---------------------------------------------------------------------------------------
# Kill moments between 10% and 85% of the run, each client down 0.5 to 3 s.
declare -a kill_at=()
t0=$(now_ms)
span=$((seconds * 1000 + pauses * 6500))
for ((i = 0; i < restarts; i++)); do
    kill_at+=($((t0 + span / 10 + (RANDOM * 32768 + RANDOM) % (span * 3 / 4 + 1))))
done
mapfile -t kill_at < <(printf '%s\n' "${kill_at[@]}" | sort -n)
declare -A restart_at=()
lan_say "long run: $count messages over $seconds s, $restarts restarts, share $share, seed $seed"
_lan_in_argv pc-send
"${LAN_ARGV[@]}" "$LAN_PY" "$here/driver.py" "$outbox" "$LAN_PORT" "$run/journal.tsv" "$count" "$seconds" "$seed" \
    "$(IFS=,; echo "${pcs[*]}")" "$masks" "$pauses" 2>"$LAN_DIR/logs/driver.log" &
driver=$!
LAN_PIDS+=("$driver")
next_sample=$(($(now_ms) + 2000))
k=0
while lan_alive "$driver"; do
    t=$(now_ms)
    if [ "$k" -lt "${#kill_at[@]}" ] && [ "$t" -ge "${kill_at[$k]}" ]; then
        victim=${pcs[$((1 + RANDOM % 3))]}
        if [ -n "${pid_of[$victim]}" ]; then
            kill -KILL "${pid_of[$victim]}"
            wait "${pid_of[$victim]}" 2>/dev/null || true
            end_life "$victim" killed
            restart_at[$victim]=$((t + 500 + RANDOM % 2500))
            lan_say "killed the client of $victim"
        fi
        k=$((k + 1))
    fi
    for pc in "${pcs[@]}"; do
        if [ -n "${restart_at[$pc]:-}" ] && [ "$t" -ge "${restart_at[$pc]}" ]; then
            unset "restart_at[$pc]"
            start_client "$pc"
        elif [ -n "${pid_of[$pc]}" ] && ! lan_alive "${pid_of[$pc]}"; then
            status=0
            wait "${pid_of[$pc]}" 2>/dev/null || status=$?
            end_life "$pc" "exit-$status"
            lan_say "the client of $pc ended by itself (status $status): started again"
            start_client "$pc"
        fi
    done
    if [ "$t" -ge "$next_sample" ]; then
        sample
        next_sample=$((t + 2000))
    fi
    sleep 0.1
done
wait "$driver" || lan_fail "the sending PC failed: $(tail -n 5 "$LAN_DIR/logs/driver.log")"
for pc in "${!restart_at[@]}"; do start_client "$pc"; done
for pc in "${pcs[@]}"; do
    lan_wait_resident "${pid_of[$pc]}" "${life_log[${life_of[$pc]}]}" "$LAN_TIMEOUT" || lan_fail "$pc did not start again"
done
# Every load still trying has given up by now; then the clients sit idle.
sleep 6
sample
idle_figures after
for pc in "${pcs[@]}"; do
    lan_alive "${pid_of[$pc]}" || end_life "$pc" "ended"
done
for n in "${!life_pc[@]}"; do
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "${life_pc[$n]}" "${life_log[$n]}" "${life_pid[$n]}" "${life_spawned[$n]}" \
        "$([ "${life_status[$n]}" = running ] || echo "${life_killed[$n]}")" "${life_status[$n]}" >>"$run/lives.tsv"
done
cmp -s "$run/TidingsSys.ini.before" "$(lan_shared)/TidingsSys.ini" || lan_fail "TidingsSys.ini changed during the run"
user_groups=$(for pc in "${pcs[@]}"; do printf '%s=%s,' "$pc" "${groups_of[$pc]}"; done)
status=0
"$LAN_PY" "$here/check.py" "$run" "$(lan_shared)/Messages" "${user_groups%,}" | tee "$run/figures.txt" || status=$?
# LONGRUN_OUT: a folder that keeps the run's records and the clients' logs.
[ -z "${LONGRUN_OUT:-}" ] || { mkdir -p "$LONGRUN_OUT" && cp -a "$run" "$LAN_DIR/logs" "$LONGRUN_OUT/"; }
exit "$status"
