#!/usr/bin/env bash
# A broadcast that fails is reported, and the same message can be sent again. The administrator writes
# a message for one user and sends it through the real windows while the PC has no route for
# broadcasts: an error box comes up in front, nothing reaches the LAN, and the message file stays in the
# shared folder, hidden. With the route back, Send in the editor broadcasts the same datagram for the
# same file (no send dialog, no second file, one signature), and a third Send only brings up the notice
# that the message has been sent. A PC whose port is held by a program that does not share it reports
# that at start-up and stays resident.
# Screenshots of every step go to the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-sf-ada bob=tdlan-sf-bob cy=tdlan-sf-cy
lan_grp_table "All Users"
lan_usr_rec 1 "$admin" mode=a notify=p wav=None
lan_usr_rec 2 "$bob" wav=None
lan_usr_rec 3 "$cy" wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-b "$bob"
lan_add_pc pc-busy "$cy"
lan_add_pc pc-watch
msgs=$(lan_shared)/Messages
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"

# ---- 1. the port is held by a program that does not share it -----------------------------------------
lan_adm_screen pc-busy
# Bound without SO_REUSEADDR: no other socket may share the port.
lan_adm_background pc-busy "$LAN_DIR/logs/holder.log" '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", int(sys.argv[1])))
time.sleep(3600)' "$LAN_PORT"
holder=$LAN_PID
deadline=$((SECONDS + 10))
until lan_port_bound pc-busy "$LAN_PORT" "$holder"; do
    [ $SECONDS -lt $deadline ] || lan_fail "the port holder did not bind: $(cat "$LAN_DIR/logs/holder.log")"
    sleep 0.05
done
lan_spawn pc-busy
busy=$LAN_PID busy_log=$LAN_LOG
box=$(lan_wm_box pc-busy "$busy" 15) || {
    lan_gui_shot pc-busy fail-1-no-box
    lan_fail "no box about the port held by another program: $(tail -n 5 "$busy_log")"
}
lan_wm_wait_active pc-busy "$box" 5 || lan_fail "the start-up error box is not active"
lan_gui_shot pc-busy fail-1-port-held
[ "$(lan_wm_box_icon pc-busy "$box")" = warning ] || lan_fail "the start-up box is no error box"
grep -q "Tidings cannot bind UDP port $LAN_PORT" "$busy_log" || lan_fail "the failed bind was not logged: $(cat "$busy_log")"
# The error is told before the program says it is resident; it stays once the box is answered.
grep -q 'Tidings is resident' "$busy_log" && lan_fail "resident before the error was answered"
lan_press pc-busy "$box" alt+o
lan_gui_wait_gone pc-busy "$box" 5 || lan_fail "the start-up error box stayed after OK"
lan_wait_resident "$busy" "$busy_log" 10 || lan_fail "Tidings did not stay resident: $(tail -n 5 "$busy_log")"
sleep 1
lan_alive "$busy" || lan_fail "Tidings ended after the start-up error"

# ---- 2. a broadcast that fails -----------------------------------------------------------------------
lan_start_tidings pc-b
b_log=$LAN_LOG
lan_adm_up pc-admin "$admin" pc-watch sf-1.rtf
adm=$LAN_ADM admin_ip=$(lan_pc_ip pc-admin)
lan_adm_new pc-admin "$adm"
lan_gui_type pc-admin "$LAN_MAIN" "The fire drill starts at three"
lan_adm_send_dialog pc-admin "$adm"
lan_adm_pick_user pc-admin "$bob"
lan_gui_shot pc-admin fail-2-picked

lan_in pc-admin ip route del default
lan_press pc-admin "$LAN_DIALOG" alt+s
lan_gui_wait_gone pc-admin "$LAN_DIALOG" 10 || lan_fail "the send dialog stayed open after Send"
box=$(lan_wm_box pc-admin "$adm" 10) || {
    lan_gui_shot pc-admin fail-2-no-box
    lan_fail "a broadcast that failed brought up no box"
}
lan_wm_box_in_front pc-admin "$box" "$LAN_MAIN" fail-2-error-box
[ "$(lan_wm_box_icon pc-admin "$box")" = warning ] || lan_fail "the box about the failed broadcast is no error box"
file=$(lan_adm_files)
[ "$(printf '%s\n' "$file" | grep -c .)" -eq 1 ] || lan_fail "Send wrote not one message file: '$file'"
grep -qxF "$file" "$msgs/.hidden" || lan_fail "$file is not listed in Messages/.hidden: $(cat "$msgs/.hidden")"
lan_press pc-admin "$box" alt+o
lan_gui_wait_gone pc-admin "$box" 5 || lan_fail "the error box stayed after OK"
# One failure, one report: a second box would mean that the list was broadcast twice.
if again=$(lan_wm_box pc-admin "$adm" 1); then
    lan_gui_shot pc-admin fail-3-second-box
    lan_fail "a second error box ($again) came up after the first ($box) was answered"
fi
lan_wm_wait_active pc-admin "$LAN_MAIN" 5 || lan_fail "the main window is not active after the error"
# The status line now says that the message has not been sent.
lan_gui_shot pc-admin fail-3-not-sent
[ "$(lan_adm_payloads "$capture" "$admin_ip")" -eq 0 ] || lan_fail "something was broadcast without a route: $(cut -f1,5 "$capture")"
[ "$(lan_listed "$b_log" "$file")" -eq 0 ] || lan_fail "pc-b listed $file although nothing was sent"

# ---- 3. Send again once the network is back: the same datagram for the same file -------------------
lan_in pc-admin ip route add default dev eth0
lan_press pc-admin "$LAN_MAIN" alt+s
want=$(lan_hex "usr|$bob|$admin|$file")
lan_wait_captured "$capture" "$admin_ip" "$want" 10 || {
    lan_gui_shot pc-admin fail-4-not-sent-again
    lan_fail "Send did not broadcast usr|$bob|$admin|$file again: $(cut -f1,5 "$capture")"
}
lan_x pc-admin xdotool search --onlyvisible --name '^Send Message$' >/dev/null &&
    lan_fail "the send dialog opened for a message whose broadcast failed"
lan_wait_listed "$b_log" "$file" 10 || lan_fail "pc-b did not list $file: $(tail -n 5 "$b_log")"
lan_gui_shot pc-admin fail-4-sent-again
[ "$(lan_adm_files)" = "$file" ] || lan_fail "another message file was written: $(lan_adm_files)"
body=$(lan_adm_text "$msgs/$file") || lan_fail "rtfcat cannot read $file"
grep -qF "The fire drill starts at three" <<<"$body" || lan_fail "$file lacks the typed text: $body"
[ "$(grep -c '^From: ' <<<"$body")" -eq 1 ] || lan_fail "$file is not signed once: $body"

# ---- 4. a third Send: the message has been sent -------------------------------------------------------
lan_press pc-admin "$LAN_MAIN" alt+s
box=$(lan_wm_box pc-admin "$adm" 10) || lan_fail "no notice for a message already sent"
lan_wm_box_in_front pc-admin "$box" "$LAN_MAIN" fail-5-already-sent
[ "$(lan_wm_box_icon pc-admin "$box")" = information ] || lan_fail "the box on the third Send is no notice"
lan_press pc-admin "$box" alt+o
lan_gui_wait_gone pc-admin "$box" 5 || lan_fail "the notice stayed after OK"
lan_fence pc-watch "$bob" "$b_log"
[ "$(lan_captured "$capture" "$admin_ip" "$want")" -eq 1 ] ||
    lan_fail "the datagram for $file was not broadcast exactly once: $(cut -f1,5 "$capture")"
[ "$(lan_adm_payloads "$capture" "$admin_ip")" -eq 1 ] || lan_fail "the administrator broadcast more: $(cut -f1,5 "$capture")"
[ "$(lan_listed "$b_log" "$file")" -eq 1 ] || lan_fail "pc-b listed $file more than once"
[ "$(lan_adm_files)" = "$file" ] || lan_fail "a message file was written again: $(lan_adm_files)"

lan_alive "$adm" || lan_fail "the administrator's program ended"
lan_say "a failed broadcast was reported and sent again once; a held port was reported at start-up"
