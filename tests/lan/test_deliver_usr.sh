#!/usr/bin/env bash
# A message addressed to one user reaches that user's PC only: of three office PCs, each with its own
# login and profile, only the addressee lists the message and loads it into the viewer; a recipient
# written with capitals, or naming nobody, is listed by no one.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-du-anna
lan_usr_rec 2 tdlan-du-ben
lan_usr_rec 3 tdlan-du-cleo mode=a
lan_grp_table "All Users"
lan_add_pc pc-a tdlan-du-anna
lan_add_pc pc-b tdlan-du-ben
lan_add_pc pc-c tdlan-du-cleo
lan_add_pc pc-send

declare -A pid log
for pc in pc-a pc-b pc-c; do
    lan_start_tidings "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
done

lan_msg_rtf to-ben.rtf "For Ben only"
lan_send pc-send "usr|tdlan-du-ben|maria|to-ben.rtf"
lan_wait_listed "${log[pc-b]}" to-ben.rtf 10 "${pid[pc-b]}" || lan_fail "pc-b did not list to-ben.rtf"
grep -qx 'Tidings listed message to-ben.rtf from maria' "${log[pc-b]}" ||
    lan_fail "pc-b listed the message with another sender: $(grep 'listed' "${log[pc-b]}")"
lan_wait_shown "${log[pc-b]}" to-ben.rtf 10 "${pid[pc-b]}" || lan_fail "pc-b did not show to-ben.rtf"

# Near misses: the addressee's name in capitals or with a trailing blank, another name altogether.
lan_msg_rtf near-miss.rtf
lan_send pc-send "usr|TDLAN-DU-BEN|maria|near-miss.rtf"
lan_send pc-send "usr|tdlan-du-ben |maria|near-miss.rtf"
lan_send pc-send "usr|tdlan-du-nobody|maria|near-miss.rtf"

lan_fence pc-send tdlan-du-anna "${log[pc-a]}" tdlan-du-ben "${log[pc-b]}" tdlan-du-cleo "${log[pc-c]}"
for pc in pc-a pc-c; do
    [ "$(lan_listed "${log[$pc]}" to-ben.rtf)" -eq 0 ] || lan_fail "$pc listed a message for tdlan-du-ben"
done
for pc in pc-a pc-b pc-c; do
    [ "$(lan_listed "${log[$pc]}" near-miss.rtf)" -eq 0 ] || lan_fail "$pc listed a message not addressed to it"
    lan_alive "${pid[$pc]}" || lan_fail "$pc ended"
done
[ "$(lan_listed "${log[pc-b]}" to-ben.rtf)" -eq 1 ] || lan_fail "pc-b listed to-ben.rtf more than once"
lan_say "only pc-b listed its message"
