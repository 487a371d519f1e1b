#!/usr/bin/env bash
# The schedule editor on the virtual LAN, driven with the keys as an administrator would, on a desktop
# with a window manager. Opening it sends the reload request, an empty datagram and then
# "schupd" + computer name, from port P to port P + 1 (a listener on another PC hears both); while no
# scheduler answers the editor says "Scheduler is not active...". With a stand-in that echoes the
# request to port P, as the scheduler does, it says "Scheduler is active...", and an echo naming
# another computer changes nothing. Closing without a change sends nothing more; a schedule added with
# the keys lands in TidingsSch.dat byte for byte, is shown, updated and deleted with the keys (the
# record rewritten, then freed, byte for byte), and closing then sends the request again. Last, the
# real scheduler on its PC answers the editor too. Screenshots of the editor and the date picker go to
# the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-sed-ada
shared=$(lan_shared)
lan_set_ini "$shared/TidingsSys.ini" Time Format 12hr
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-sched
lan_grp_table "All Users" "Accounts" "Sales"
lan_usr_rec 1 "$admin" mode=a notify=p wav=None
lan_msg_rtf meeting.rtf "The weekly meeting"
lan_msg_rtf sent.rtf "A message already sent"
printf 'sent.rtf\n' >"$shared/Messages/.hidden"
lan_add_pc pc-admin "$admin"
lan_add_pc pc-peer
lan_add_pc pc-echo
lan_add_pc pc-sched
admin_ip=$(lan_pc_ip pc-admin)
request=$(lan_hex schupdpc-admin)

# The reload requests reach port P + 1 of every PC.
capture=$LAN_DIR/p1.tsv
lan_capture pc-peer $((LAN_PORT + 1)) "$capture"

# open_editor LABEL: File, Message Scheduler in the main window; sets editor.
open_editor() {
    lan_wm_wait_active pc-admin "$main" 10 || lan_fail "$1: the main window is not active ($(lan_wm_active pc-admin))"
    lan_adm_menu pc-admin "$adm" f m
    editor=$(lan_wait_window pc-admin '^Schedule Message Delivery$' 10 "$adm") || {
        lan_gui_shot pc-admin "$1-no-editor"
        lan_fail "$1: File, Message Scheduler opened no editor"
    }
    lan_wm_wait_active pc-admin "$editor" 5 || lan_fail "$1: the editor did not take the keys"
}
# close_editor LABEL: Escape closes the editor.
close_editor() {
    lan_press pc-admin "$editor" Escape
    lan_gui_wait_gone pc-admin "$editor" 5 || lan_fail "$1: Escape did not close the editor"
}
# requests: how many reload requests the listener heard from the administrator's PC.
requests() { lan_captured "$capture" "$admin_ip" "$request"; }
# wait_requests N LABEL: waits until the listener has heard N, and then that no more come.
wait_requests() {
    local deadline=$((SECONDS + 10))
    while [ "$(requests)" -lt "$1" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    sleep 0.5
    [ "$(requests)" -eq "$1" ] || lan_fail "$2: $(requests) reload requests heard, $1 expected: $(cat "$capture")"
}
active_count() { lan_log_count "$adm_log" "Tidings schedule editor: Scheduler is active..."; }
# wait_active N: waits until the editor has shown the scheduler's answer N times in all.
wait_active() {
    local deadline=$((SECONDS + 10))
    while [ "$(active_count)" -lt "$1" ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

lan_adm_up pc-admin "$admin" pc-peer sed-1.rtf
adm=$LAN_ADM adm_log=$LAN_ADM_LOG main=$LAN_MAIN

# ---- no scheduler: the request goes out, nobody answers -----------------------------------------------
open_editor editor-1
wait_requests 1 "opening the editor"
# An empty datagram goes first, from port P like the request.
awk -F'\t' -v src="$admin_ip" -v port="$LAN_PORT" '$1 == src && $2 == port && $4 == 0 { e++ }
    $1 == src && $2 == port && $5 != "" { r++ } END { exit !(e >= 1 && r == 1) }' "$capture" ||
    lan_fail "the request did not go out as an empty datagram and the request from port P: $(cat "$capture")"
sleep 1
lan_gui_shot pc-admin schedule-1-not-active
[ "$(active_count)" -eq 0 ] || lan_fail "the editor says the scheduler is active while none answers"
close_editor editor-1
wait_requests 1 "closing the editor without a change"

# ---- a stand-in scheduler echoes the request to port P ------------------------------------------------
lan_adm_background pc-echo "$LAN_DIR/logs/echo.log" '
import socket, sys
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
s.bind(("", port + 1))
while True:
    data, peer = s.recvfrom(65536)
    print("heard", data, "from", peer, file=sys.stderr, flush=True)
    if data[:6] == b"schupd":
        # first an echo for another computer, which the editor must pass over, then the real one
        s.sendto(b"schupdpc-other", ("255.255.255.255", port))
        s.sendto(data, ("255.255.255.255", port))
' "$LAN_PORT"
echo_pid=$LAN_PID
sleep 0.5
open_editor editor-2
wait_requests 2 "opening the editor again"
wait_active 1 || lan_fail "the editor did not show the stand-in's answer: $(cat "$LAN_DIR/logs/echo.log")"
sleep 0.5
[ "$(active_count)" -eq 1 ] || lan_fail "the answer was taken $(active_count) times"
sleep 0.3
lan_gui_shot pc-admin schedule-2-active

# ---- a daily schedule added with the keys -------------------------------------------------------------
# Daily (Alt+Y); Tab passes the disabled weekday boxes, date box and Calendar button to the hour box,
# then the minute and AM/PM boxes, then the message file list (Space picks its first file); the groups
# (Alt+G), "Acc" in the find box and Enter choose Accounts; Add, the next in the tab order, asks first
# (Alt+A is also the key of "D&ays": the two take the focus in turn, as two controls with one key do).
lan_adm_press pc-admin alt+y Tab
lan_adm_type pc-admin 07
lan_adm_press pc-admin Tab
lan_adm_type pc-admin 30
lan_adm_press pc-admin Tab a Tab space alt+g
lan_adm_type pc-admin Acc
lan_adm_press pc-admin Return
lan_gui_shot pc-admin schedule-3-entry
lan_adm_press pc-admin Tab space
lan_adm_answer pc-admin "$adm" alt+y schedule-4-add-question
lan_wm_wait_active pc-admin "$editor" 5 || lan_fail "the editor did not take the keys back after the question"
sleep 0.3
lan_gui_shot pc-admin schedule-5-added
rec=001$(lan_field Daily 6)$(lan_field "" 13)$(lan_field "07:30 AM" 8)Grp02$(lan_field "$admin" 24)
rec+=$(lan_field Accounts 24)$(lan_field meeting.rtf 128)$'\r'
printf '%s' "$rec" | cmp -s - "$shared/TidingsSch.dat" ||
    lan_fail "TidingsSch.dat is not the one record expected: $(od -c "$shared/TidingsSch.dat" | head -n 20)"
[ "$(requests)" -eq 2 ] || lan_fail "adding sent the request before the editor closed"

# ---- the date picker: Once (Alt+O, which gives the date box the keys), then the Calendar button next
# to it (Alt+L is also the key of "&Login"); Escape leaves the date as it was -------------------------
lan_adm_press pc-admin alt+o Tab space
calendar=$(lan_wait_window pc-admin '^Select Scheduled Date$' 10 "$adm") || {
    lan_gui_shot pc-admin schedule-6-no-calendar
    lan_fail "Calendar opened no date picker"
}
sleep 0.3
lan_gui_shot pc-admin schedule-6-calendar
lan_press pc-admin "$calendar" Escape
lan_gui_wait_gone pc-admin "$calendar" 5 || lan_fail "Escape did not close the date picker"
lan_press pc-admin "$editor" alt+c

# ---- the schedule shown and updated, then deleted, each after its question ----------------------------
# A click on the list's first row shows its schedule; Daily again (Alt+Y) starts the time afresh: 08 in
# the hour box, 45 in the minute box, Up in the AM/PM box (PM). A button pressed with its Alt key acts
# a moment later: the click waits for it.
show_first() {
    sleep 0.5
    # The pointer leaves the spot first: a move to where it is already never reports as done. The first
    # row lies below the list's margin of 8 pixels and its header.
    lan_x pc-admin xdotool mousemove --window "$editor" 1 1
    lan_gui_click pc-admin "$editor" 60 34
    sleep 0.3
}
show_first
lan_adm_press pc-admin alt+y Tab
lan_adm_type pc-admin 08
lan_adm_press pc-admin Tab
lan_adm_type pc-admin 45
lan_adm_press pc-admin Tab Up
lan_gui_shot pc-admin schedule-7-shown
lan_adm_press pc-admin alt+u
lan_adm_answer pc-admin "$adm" alt+y schedule-8-update-question
lan_wm_wait_active pc-admin "$editor" 5 || lan_fail "the editor did not take the keys back after updating"
rec=001$(lan_field Daily 6)$(lan_field "" 13)$(lan_field "08:45 PM" 8)Grp02$(lan_field "$admin" 24)
rec+=$(lan_field Accounts 24)$(lan_field meeting.rtf 128)$'\r'
printf '%s' "$rec" | cmp -s - "$shared/TidingsSch.dat" ||
    lan_fail "the update did not rewrite the record: $(od -c "$shared/TidingsSch.dat" | head -n 20)"
lan_adm_press pc-admin alt+c
show_first
lan_adm_press pc-admin alt+d
lan_adm_answer pc-admin "$adm" alt+y schedule-9-delete-question
lan_wm_wait_active pc-admin "$editor" 5 || lan_fail "the editor did not take the keys back after deleting"
printf '001%208s\r' "" | cmp -s - "$shared/TidingsSch.dat" ||
    lan_fail "the delete did not free the record: $(od -c "$shared/TidingsSch.dat" | head -n 20)"
sleep 0.3
lan_gui_shot pc-admin schedule-10-deleted

# ---- closing after the change tells the scheduler ----------------------------------------------------
close_editor editor-2
wait_requests 3 "closing the editor after a change"
lan_wait_log "$adm_log" "Tidings schedule editor: schedules changed, the scheduler is told" 5 "$adm" ||
    lan_fail "the editor did not log the change"

# ---- the real scheduler answers the editor -----------------------------------------------------------
lan_stop "$echo_pid"
lan_spawn_scheduler pc-sched
sched_log=$LAN_LOG
lan_wait_log "$sched_log" "TidingsSch is resident" "$LAN_TIMEOUT" "$LAN_PID" ||
    lan_fail "TidingsSch did not become resident: $(cat "$sched_log")"
before=$(active_count)
open_editor editor-3
wait_active $((before + 1)) ||
    lan_fail "the editor did not show the scheduler's answer: $(tail -n 5 "$sched_log")"
sleep 0.3
lan_gui_shot pc-admin schedule-11-real-scheduler
close_editor editor-3
lan_say "schedule editor: requests heard, answers shown, schedule written"
