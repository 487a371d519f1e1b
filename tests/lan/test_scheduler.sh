#!/usr/bin/env bash
# The scheduler on the virtual LAN under a fake clock that runs: it announces itself, answers a reload
# request from the schedule editor's port with the same text, and at 09:30 broadcasts the datagram of
# every schedule due then (a one-time schedule, a weekly group schedule, one added by the reload), once
# each, from port P + 1 to port P, with the schedule's author as sender; a schedule whose message file
# is gone sends nothing. The addressed clients list and show the messages, the others do not. Then the
# scheduler PC is reassigned and the running scheduler ends at the next minute.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"
libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$libfaketime" ] || lan_skip "libfaketime is not installed"

shared=$(lan_shared)
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-sched
lan_set_ini "$shared/TidingsSys.ini" Time Format 12hr
lan_grp_table "All Users" "Sales"
lan_usr_rec 1 tdlan-sch-ann groups=xxoooooooooooooo
lan_usr_rec 2 tdlan-sch-ben groups=xooooooooooooooo

# sch_rec N TYPE DATE DAY TIME RCPT-TYPE SEND-TO FILE: record N of TidingsSch.dat, added by tdlan-boss.
sch_rec() {
    local rec
    rec=$(printf '%03d' "$1")$(lan_field "$2" 6)$(lan_field "$3" 10)$(lan_field "$4" 3)$(lan_field "$5" 8)
    rec+=$(lan_field "$6" 3)$(lan_field 01 2)$(lan_field tdlan-boss 24)$(lan_field "$7" 24)$(lan_field "$8" 128)$'\r'
    lan_put_record "$shared/TidingsSch.dat" "$1" 212 "$rec"
}
# 2026-07-04 is a Saturday.
sch_rec 1 Once 07/04/2026 "" "09:30 AM" Usr tdlan-sch-ann once.rtf
sch_rec 2 Day "" Sat "09:30 AM" Grp Sales weekly.rtf
sch_rec 3 Daily "" "" "09:30 AM" Usr tdlan-sch-ben gone.rtf
sch_rec 4 Daily "" "" "09:31 AM" Usr tdlan-sch-ben later.rtf
sch_rec 5 Once 07/05/2026 "" "09:30 AM" Usr tdlan-sch-ben tomorrow.rtf
# start_scheduler TIME: TidingsSch on pc-sched with a clock that starts at TIME on 2026-07-04 and runs,
# resident; sets sched and sched_log.
start_scheduler() {
    lan_spawn_scheduler pc-sched "LD_PRELOAD=$libfaketime" "FAKETIME=@2026-07-04 $1"
    sched=$LAN_PID sched_log=$LAN_LOG
    lan_wait_log "$sched_log" "TidingsSch is resident" "$LAN_TIMEOUT" "$sched" ||
        lan_fail "TidingsSch did not become resident: $(cat "$sched_log")"
}
for f in once weekly later tomorrow reload; do lan_msg_rtf "$f.rtf" "Scheduled message $f"; done

lan_add_pc pc-sched tdlan-sch-op
lan_add_pc pc-ann tdlan-sch-ann
lan_add_pc pc-ben tdlan-sch-ben
lan_add_pc pc-watch
sched_ip=$(lan_pc_ip pc-sched)
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"
lan_start_tidings pc-ann
ann_log=$LAN_LOG
lan_start_tidings pc-ben
ben_log=$LAN_LOG

# The fake clock starts a few seconds before 09:30 and runs.
start_scheduler 09:29:52
lan_port_bound pc-sched $((LAN_PORT + 1)) "$sched" || lan_fail "the scheduler is not bound to port P + 1"
lan_wait_captured "$capture" "$sched_ip" "$(lan_hex pc-sched)" 5 || lan_fail "no start-up announcement: $(cat "$capture")"

# The schedule editor adds a schedule and asks for a reload on port P + 1; the answer goes to port P.
sch_rec 6 Daily "" "" "09:30 AM" Usr tdlan-sch-ben reload.rtf
lan_send pc-watch "schupdpc-watch" $((LAN_PORT + 1))
lan_wait_captured "$capture" "$sched_ip" "$(lan_hex schupdpc-watch)" 5 || lan_fail "no echo of the reload request"

want=("usr|tdlan-sch-ann|tdlan-boss|once.rtf" "grp|oxoooooooooooooo|tdlan-boss|weekly.rtf"
    "usr|tdlan-sch-ben|tdlan-boss|reload.rtf")
for d in "${want[@]}"; do
    lan_wait_captured "$capture" "$sched_ip" "$(lan_hex "$d")" 20 || lan_fail "not broadcast at 09:30: $d ($(cat "$sched_log"))"
done
lan_wait_listed "$ann_log" once.rtf 10 || lan_fail "pc-ann did not list once.rtf"
lan_wait_listed "$ann_log" weekly.rtf 10 || lan_fail "pc-ann did not list weekly.rtf"
lan_wait_shown "$ann_log" weekly.rtf 10 || lan_wait_shown "$ann_log" once.rtf 1 || lan_fail "pc-ann showed nothing"
lan_wait_listed "$ben_log" reload.rtf 10 || lan_fail "pc-ben did not list reload.rtf"

# A few seconds on: each went out once, nothing else went out, every datagram left from port P + 1.
sleep 3
for d in "${want[@]}"; do
    [ "$(lan_captured "$capture" "$sched_ip" "$(lan_hex "$d")")" -eq 1 ] || lan_fail "not sent once: $d ($(cat "$capture"))"
done
payloads=$(awk -F'\t' -v s="$sched_ip" '$1 == s && $4 > 0' "$capture" | wc -l)
[ "$payloads" -eq 5 ] || lan_fail "expected the announcement, the echo and three messages, got $payloads: $(cat "$capture")"
awk -F'\t' -v s="$sched_ip" -v p=$((LAN_PORT + 1)) '$1 == s && $2 != p { bad = 1 } END { exit bad }' "$capture" ||
    lan_fail "a datagram left from another port than P + 1: $(cat "$capture")"
[ "$(lan_listed "$ben_log" weekly.rtf)" -eq 0 ] || lan_fail "pc-ben is not in Sales but listed weekly.rtf"
[ "$(lan_listed "$ben_log" once.rtf)" -eq 0 ] || lan_fail "pc-ben listed pc-ann's message"
[ "$(lan_listed "$ann_log" reload.rtf)" -eq 0 ] || lan_fail "pc-ann listed pc-ben's message"
grep -q 'gone.rtf\|later.rtf\|tomorrow.rtf' "$ben_log" && lan_fail "pc-ben heard of a schedule that was not due: $(cat "$ben_log")"
lan_alive "$sched" || lan_fail "the scheduler ended: $(cat "$sched_log")"
lan_stop "$sched"

# Reassignment: a scheduler running when another PC is named ends itself at the next minute boundary,
# before it sends what is due then.
start_scheduler 09:30:53
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-other
lan_wait_exit "$sched" 20 || lan_fail "the scheduler still runs after the reassignment: $(cat "$sched_log")"
[ "$LAN_STATUS" -eq 0 ] || lan_fail "the scheduler ended with status $LAN_STATUS"
grep -q "the scheduler PC is now 'pc-other'" "$sched_log" || lan_fail "no reason logged: $(cat "$sched_log")"
[ "$(lan_captured "$capture" "$sched_ip" "$(lan_hex "usr|tdlan-sch-ben|tdlan-boss|later.rtf")")" -eq 0 ] ||
    lan_fail "the reassigned scheduler sent the 09:31 schedule"
lan_say "scheduled messages sent once at their minute; reload echoed; reassignment ends the scheduler"
