#!/usr/bin/env bash
# A message file already in the list is not listed again, however the repeat comes: the same datagram
# three times, the same file as a group message and from another PC under another sender name, and a
# burst of twenty copies handled in one go. A new file after all that is still listed.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-ro-dora groups=xxoooooooooooooo
lan_add_pc pc-desk tdlan-ro-dora
lan_add_pc pc-send
lan_add_pc pc-other
lan_start_tidings pc-desk
desk=$LAN_PID log=$LAN_LOG

lan_msg_rtf same.rtf
for _ in 1 2 3; do lan_send pc-send "usr|tdlan-ro-dora|maria|same.rtf"; done
lan_send pc-send "grp|xooooooooooooooo|maria|same.rtf"
lan_send pc-other "usr|tdlan-ro-dora|peter|same.rtf"
lan_send pc-other "grp|oxoooooooooooooo|peter|same.rtf"
lan_fence pc-send tdlan-ro-dora "$log"
lan_fence pc-other tdlan-ro-dora "$log"
[ "$(lan_listed "$log" same.rtf)" -eq 1 ] || lan_fail "same.rtf listed $(lan_listed "$log" same.rtf) times"
grep -qx 'Tidings listed message same.rtf from maria' "$log" || lan_fail "the first copy was not the one listed"
[ "$(lan_log_count "$log" 'Tidings showed message same.rtf')" -eq 1 ] || lan_fail "same.rtf was loaded again"

# Twenty copies in one burst, most of them waiting in the socket while the first is presented.
lan_msg_rtf burst.rtf
burst=$LAN_DIR/burst.hex
hex=$(lan_hex "grp|xooooooooooooooo|maria|burst.rtf")
for _ in $(seq 20); do echo "$hex"; done >"$burst"
lan_send_hex_lines pc-send "$burst"
lan_fence pc-send tdlan-ro-dora "$log"
[ "$(lan_listed "$log" burst.rtf)" -eq 1 ] || lan_fail "burst.rtf listed $(lan_listed "$log" burst.rtf) times"

lan_alive "$desk" || lan_fail "the client ended"
[ "$(lan_log_count "$log" 'Tidings listed message ')" -eq 5 ] ||
    lan_fail "expected 5 list entries (2 messages, 3 fences): $(grep listed "$log")"
lan_say "every repeat was listed once"
