#!/usr/bin/env bash
# The scheduler's window on desktops with a window manager, with and without a notification area:
# it starts minimised; a click on its tray icon brings it up with the schedules and the outcome of the
# minute's sends; closing it hides it and the scheduler runs on; a second copy tells the user where the
# running copy is and ends; Ctrl+Alt+X asks before the program ends. Without a notification area a
# closed window stays minimised. On a PC that is not the scheduler PC the program says so and ends.
# Screenshots of each state are left in the test's log folder (and in $LAN_SHOTS when set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
source "$(dirname "$0")/lan_gui.sh"
lan_init "$@"
lan_gui_require
libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$libfaketime" ] || lan_skip "libfaketime is not installed"
command -v xprop >/dev/null || lan_skip "xprop is not installed"

shared=$(lan_shared)
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-sched
lan_set_ini "$shared/TidingsSys.ini" Time Format 12hr
lan_grp_table "All Users" "Sales"
sch_rec() {
    local rec
    rec=$(printf '%03d' "$1")$(lan_field "$2" 6)$(lan_field "$3" 10)$(lan_field "$4" 3)$(lan_field "$5" 8)
    rec+=$(lan_field "$6" 3)$(lan_field 01 2)$(lan_field tdlan-boss 24)$(lan_field "$7" 24)$(lan_field "$8" 128)$'\r'
    lan_put_record "$shared/TidingsSch.dat" "$1" 212 "$rec"
}
sch_rec 1 Once 07/04/2026 "" "09:30 AM" Usr tdlan-ann 20260701120000.rtf
sch_rec 2 Day "" Sat "09:30 AM" Grp Sales 20260701120100.rtf
sch_rec 3 Daily "" "" "09:30 AM" Usr tdlan-ben 20260701120200.rtf
sch_rec 4 Daily "" "" "09:30 AM" Grp Warehouse 20260701120100.rtf
sch_rec 5 Once 12/24/2026 "" "08:00 AM" Grp "All Users" 20260701120300.rtf
sch_rec 6 Day "" Mon "05:00 PM" Usr tdlan-ann 20260701120300.rtf
for f in 20260701120000 20260701120100 20260701120300; do lan_msg_rtf "$f.rtf"; done

# The state a window manager gives the window: Normal, Iconic or Withdrawn (no WM_STATE).
wm_state() { lan_x "$1" xprop -id "$2" WM_STATE 2>/dev/null | awk -F': *' '/window state/ { print $2 }'; }
wait_state() {
    local deadline=$((SECONDS + $4))
    until [ "$(wm_state "$1" "$2")" = "$3" ]; do
        [ $SECONDS -lt "$deadline" ] || lan_fail "the window on $1 is '$(wm_state "$1" "$2")', not $3"
        sleep 0.1
    done
}
# main_window NAME PID [--onlyvisible]: the id of the scheduler's window (its id changes when the window
# is put on top or taken off it).
main_window() {
    local win="" deadline=$((SECONDS + 10))
    while [ -z "$win" ] && [ $SECONDS -lt $deadline ]; do
        win=$(lan_x "$1" xdotool search ${3:-} --all --pid "$2" --name '^Tidings Scheduler$' 2>/dev/null | head -n 1) || true
        sleep 0.1
    done
    [ -n "$win" ] || lan_fail "no scheduler window on $1"
    echo "$win"
}
# spawn_box NAME LABEL: starts TidingsSch on the real clock where it does not become resident, waits for
# its message and takes the screenshot LABEL; sets box, spawned and spawned_log.
spawn_box() {
    lan_spawn_scheduler "$1"
    spawned=$LAN_PID spawned_log=$LAN_LOG
    box=$(lan_wait_window "$1" '^Tidings Scheduler$' 30 "$spawned") || lan_fail "no message on $1 ($2)"
    sleep 0.3
    lan_gui_shot "$1" "$2"
}
# start_scheduler NAME TIME: TidingsSch on the PC with a clock that starts at TIME on 2026-07-04 and
# runs, resident; sets sched and sched_log.
start_scheduler() {
    lan_spawn_scheduler "$1" "LD_PRELOAD=$libfaketime" "FAKETIME=@2026-07-04 $2"
    sched=$LAN_PID sched_log=$LAN_LOG
    lan_wait_log "$sched_log" "TidingsSch is resident" "$LAN_TIMEOUT" "$sched" ||
        lan_fail "TidingsSch on $1 did not become resident: $(cat "$sched_log")"
}

# ---- with a notification area ------------------------------------------------------------------------
lan_add_pc pc-sched tdlan-sw-op
lan_xvfb pc-sched
lan_gui_wm pc-sched
lan_gui_tray pc-sched
start_scheduler pc-sched 09:29:56
win=$(main_window pc-sched "$sched")
sleep 1
wait_state pc-sched "$win" Iconic 5
lan_wait_log "$sched_log" "TidingsSch: 07/04/2026 09:30 AM: 4 schedules due" 15 "$sched" ||
    lan_fail "the 09:30 scan did not run: $(cat "$sched_log")"

# A click on the icon in the notification area brings the window up.
lan_gui_shot pc-sched scheduler-minimised-tray
icon=""
for id in $(lan_x pc-sched xdotool search --onlyvisible --classname '^TidingsSch$' 2>/dev/null); do
    read -r ix iy iw ih < <(lan_x pc-sched xwininfo -id "$id" |
        awk -F': *' '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
            /Width/ { w = $2 } /Height/ { h = $2 } END { print x, y, w, h }')
    if [ "$iw" -le 48 ] && [ "$ih" -le 48 ]; then icon=$id; break; fi
done
[ -n "$icon" ] || lan_fail "no scheduler icon in the notification area"
lan_x pc-sched xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
win=$(main_window pc-sched "$sched" --onlyvisible)
wait_state pc-sched "$win" Normal 5
read -r _ _ ww wh < <(lan_gui_geometry pc-sched "$win")
[ "$ww" -ge 600 ] && [ "$wh" -ge 150 ] || lan_fail "the window is $ww x $wh"
sleep 0.5
lan_gui_shot pc-sched scheduler-window-tray

# Closing hides the window; the scheduler and its icon stay.
lan_press pc-sched "$win" alt+F4
lan_gui_wait_gone pc-sched "$win" 5 || lan_fail "the window did not hide on close"
sleep 0.5
lan_alive "$sched" || lan_fail "the scheduler ended on close: $(cat "$sched_log")"
lan_gui_shot pc-sched scheduler-closed-tray

# A second copy points to the tray icon, ends when answered, and the running window comes up.
spawn_box pc-sched scheduler-second-copy
grep -q 'Tidings Scheduler is already loaded... *Click the Tidings Scheduler icon in your system tray.' "$spawned_log" ||
    lan_fail "the notice was not the expected one: $(cat "$spawned_log")"
lan_press pc-sched "$box" Return
lan_wait_exit "$spawned" 5 || lan_fail "the second copy still runs after its notice was answered"
win=$(main_window pc-sched "$sched" --onlyvisible)
wait_state pc-sched "$win" Normal 5

# Ctrl+Alt+X asks first; "&Yes" ends the program.
lan_press pc-sched "$win" ctrl+alt+x
question="" deadline=$((SECONDS + 10))
while [ -z "$question" ] && [ $SECONDS -lt $deadline ]; do
    question=$(lan_x pc-sched xdotool search --onlyvisible --pid "$sched" --name '^Tidings Scheduler$' 2>/dev/null |
        grep -vx "$win" | head -n 1) || true
    sleep 0.1
done
[ -n "$question" ] || lan_fail "Ctrl+Alt+X asked nothing"
sleep 0.3
lan_gui_shot pc-sched scheduler-exit-question
lan_press pc-sched "$question" alt+y
lan_wait_exit "$sched" 5 || lan_fail "the scheduler still runs after Ctrl+Alt+X and Yes"

# ---- without a notification area ---------------------------------------------------------------------
lan_add_pc pc-plain tdlan-sw-op2
lan_xvfb pc-plain
lan_gui_wm pc-plain
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-plain
start_scheduler pc-plain 09:29:57
win=$(main_window pc-plain "$sched")
sleep 2
wait_state pc-plain "$win" Iconic 5
lan_gui_shot pc-plain scheduler-minimised-no-tray
lan_x pc-plain xdotool windowactivate "$win" 2>/dev/null || lan_x pc-plain xdotool windowmap "$win"
wait_state pc-plain "$win" Normal 5
lan_wait_log "$sched_log" "TidingsSch: 07/04/2026 09:30 AM" 15 "$sched" || lan_fail "no 09:30 scan on pc-plain"
sleep 0.5
lan_gui_shot pc-plain scheduler-window-no-tray
lan_press pc-plain "$win" alt+F4
wait_state pc-plain "$win" Iconic 5
lan_alive "$sched" || lan_fail "the scheduler ended on close"
lan_stop "$sched"

# ---- a PC that is not the scheduler PC ----------------------------------------------------------------
spawn_box pc-sched scheduler-wrong-pc
grep -q "only run on the computer named 'pc-plain', The program will exit." "$spawned_log" ||
    lan_fail "unexpected message: $(cat "$spawned_log")"
lan_press pc-sched "$box" alt+o
lan_wait_exit "$spawned" 5 || lan_fail "the scheduler runs on after its message on the wrong PC"
grep -q 'TidingsSch is resident' "$spawned_log" && lan_fail "the scheduler became resident on the wrong PC"
lan_say "scheduler window: tray click, hide on close, second copy, exit question, no tray, wrong PC"
