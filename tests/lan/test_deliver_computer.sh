#!/usr/bin/env bash
# With "[Profile] Type=computer" the user id is the computer name: a message addressed to a PC's name
# reaches that PC whoever is logged on, and one addressed to the login name no longer does.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_set_ini "$(lan_shared)/TidingsSys.ini" Profile Type computer
lan_usr_rec 1 pc-front
lan_usr_rec 2 pc-back
lan_add_pc pc-front tdlan-dc-fay
lan_add_pc pc-back tdlan-dc-gus
lan_add_pc pc-send

declare -A pid log
for pc in pc-front pc-back; do
    lan_start_tidings "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
    grep -q "Tidings is resident: user $pc, computer $pc," "$LAN_LOG" || lan_fail "$pc: $(cat "$LAN_LOG")"
done

lan_msg_rtf to-front.rtf
lan_msg_rtf to-fay.rtf
lan_send pc-send "usr|tdlan-dc-fay|desk|to-fay.rtf"
lan_send pc-send "usr|pc-front|desk|to-front.rtf"
lan_wait_listed "${log[pc-front]}" to-front.rtf 10 "${pid[pc-front]}" || lan_fail "pc-front did not list to-front.rtf"
lan_wait_shown "${log[pc-front]}" to-front.rtf 10 "${pid[pc-front]}" || lan_fail "pc-front did not show to-front.rtf"

lan_fence pc-send pc-front "${log[pc-front]}" pc-back "${log[pc-back]}"
[ "$(lan_listed "${log[pc-back]}" to-front.rtf)" -eq 0 ] || lan_fail "pc-back listed a message for pc-front"
[ "$(lan_listed "${log[pc-front]}" to-fay.rtf)" -eq 0 ] || lan_fail "pc-front listed a message for its login name"
lan_say "the computer name addresses the PC"
