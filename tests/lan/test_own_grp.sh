#!/usr/bin/env bash
# A PC hears its own broadcasts: a group message sent from the PC's own message port reaches its own
# client, which lists it when its user is a member (and not otherwise), just as the other PCs do; a
# message a user addresses to themself comes back the same way.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-og-olga mode=a groups=xooooooooooooooo
lan_usr_rec 2 tdlan-og-paul groups=xxoooooooooooooo
lan_add_pc pc-olga tdlan-og-olga
lan_add_pc pc-paul tdlan-og-paul
lan_start_tidings pc-olga
olga=$LAN_PID olga_log=$LAN_LOG
lan_start_tidings pc-paul
paul=$LAN_PID paul_log=$LAN_LOG

# own_send TEXT: broadcasts TEXT from pc-olga's message port, as its client sends.
own_send() { lan_in pc-olga "$LAN_PY" "$LAN_LIB_DIR/udpsend.py" "$LAN_PORT" --from-port "$LAN_PORT" --text "$1"; }

for f in own-group1 own-group2 own-self; do lan_msg_rtf "$f.rtf"; done
own_send "grp|xooooooooooooooo|tdlan-og-olga|own-group1.rtf"
lan_wait_listed "$olga_log" own-group1.rtf 10 "$olga" || lan_fail "pc-olga did not hear its own group message"
lan_wait_listed "$paul_log" own-group1.rtf 10 "$paul" || lan_fail "pc-paul did not hear the group message"
lan_wait_shown "$olga_log" own-group1.rtf 10 "$olga" || lan_fail "pc-olga did not show its own group message"

own_send "grp|oxoooooooooooooo|tdlan-og-olga|own-group2.rtf"
own_send "usr|tdlan-og-olga|tdlan-og-olga|own-self.rtf"
lan_wait_listed "$olga_log" own-self.rtf 10 "$olga" || lan_fail "pc-olga did not hear the message to itself"
lan_wait_listed "$paul_log" own-group2.rtf 10 "$paul" || lan_fail "pc-paul did not hear the group-2 message"
[ "$(lan_listed "$olga_log" own-group2.rtf)" -eq 0 ] || lan_fail "pc-olga listed a message for a group it is not in"
lan_fence pc-olga tdlan-og-paul "$paul_log"
[ "$(lan_listed "$paul_log" own-self.rtf)" -eq 0 ] || lan_fail "pc-paul listed a message for tdlan-og-olga"
for p in "$olga" "$paul"; do lan_alive "$p" || lan_fail "a client ended"; done
lan_say "the sender heard its own broadcasts"
