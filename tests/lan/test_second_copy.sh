#!/usr/bin/env bash
# A user starts the client a second time on the same PC: the second copy tells them the first is
# already loaded, takes no port and sends nothing, and ends once they press OK; the first copy keeps
# running. On a screen of its own, since the notice waits for the user.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
lan_init "$@"

lan_add_pc pc-desk tdlan-anna
lan_add_pc pc-watch
lan_xvfb pc-desk
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"
desk_ip=$(lan_pc_ip pc-desk)

lan_start_tidings pc-desk
first=$LAN_PID
lan_wait_captured "$capture" "$desk_ip" "" 5 || lan_fail "the first copy did not announce itself"

lan_spawn pc-desk
second=$LAN_PID second_log=$LAN_LOG
box=$(lan_wait_window pc-desk '^Tidings$' 15 "$second") || lan_fail "the second copy showed no notice"
lan_screenshot pc-desk "$LAN_DIR/logs/second-copy.png"
sleep 0.5
lan_alive "$second" || lan_fail "the second copy ended before its notice was answered"
grep -q 'Tidings is resident' "$second_log" && lan_fail "the second copy became resident"

lan_press pc-desk "$box" Return
lan_wait_exit "$second" 5 || lan_fail "the second copy still runs after its notice was answered"
[ "$LAN_STATUS" -eq 0 ] || lan_fail "the second copy ended with status $LAN_STATUS"

sleep 0.5
lan_alive "$first" || lan_fail "the first copy ended"
[ "$(lan_captured "$capture" "$desk_ip" "")" -eq 1 ] || lan_fail "the second copy sent a datagram: $(cat "$capture")"
lan_port_bound pc-desk "$LAN_PORT" "$first" || lan_fail "the first copy no longer holds the port"

# The first copy still owns the PC: a third start is refused the same way.
lan_spawn pc-desk
third=$LAN_PID
box=$(lan_wait_window pc-desk '^Tidings$' 15 "$third") || lan_fail "the third copy showed no notice"
lan_press pc-desk "$box" Return
lan_wait_exit "$third" 5 || lan_fail "the third copy still runs after its notice was answered"
lan_alive "$first" || lan_fail "the first copy ended"
lan_say "second and third copies refused; the first keeps running"
