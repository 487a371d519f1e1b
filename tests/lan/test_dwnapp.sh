#!/usr/bin/env bash
# "dwnapp|" ends the addressed clients: the PC named (or the group's members) quits within seconds with
# status 0, releases its port and can be started again, while the other PCs' clients keep running.
# Commands that only look like it ("dwnapp|now", the user id in capitals) end nothing.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-da-amy groups=xooooooooooooooo
lan_usr_rec 2 tdlan-da-bob groups=oxoooooooooooooo
lan_usr_rec 3 tdlan-da-cal groups=xoxooooooooooooo
lan_add_pc pc-a tdlan-da-amy
lan_add_pc pc-b tdlan-da-bob
lan_add_pc pc-c tdlan-da-cal
lan_add_pc pc-console

pcs=(pc-a pc-b pc-c)
declare -A pid log
for pc in "${pcs[@]}"; do
    lan_start_tidings "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
done

lan_send pc-console "ctu|tdlan-da-amy|dwnapp|now"
lan_send pc-console "ctu|TDLAN-DA-AMY|dwnapp|"
lan_send pc-console "ctg|ooooooooooooooox|dwnapp|"
lan_fence pc-console tdlan-da-amy "${log[pc-a]}" tdlan-da-bob "${log[pc-b]}" tdlan-da-cal "${log[pc-c]}"
for pc in "${pcs[@]}"; do
    lan_alive "${pid[$pc]}" || lan_fail "$pc ended on a command not meant for it: $(tail -n 5 "${log[$pc]}")"
done

# One user.
lan_send pc-console "ctu|tdlan-da-amy|dwnapp|"
lan_wait_exit "${pid[pc-a]}" 5 || lan_fail "pc-a still runs after dwnapp"
[ "$LAN_STATUS" -eq 0 ] || lan_fail "pc-a ended with status $LAN_STATUS: $(tail -n 5 "${log[pc-a]}")"
grep -qx 'Tidings runs command dwnapp|' "${log[pc-a]}" || lan_fail "pc-a did not report the command"
lan_port_bound pc-a "$LAN_PORT" && lan_fail "pc-a's port is still bound"
lan_fence pc-console tdlan-da-bob "${log[pc-b]}" tdlan-da-cal "${log[pc-c]}"
for pc in pc-b pc-c; do
    lan_alive "${pid[$pc]}" || lan_fail "$pc ended too"
done

# One group: group 2 is pc-b alone.
lan_send pc-console "ctg|oxoooooooooooooo|dwnapp|"
lan_wait_exit "${pid[pc-b]}" 5 || lan_fail "pc-b still runs after dwnapp to group 2"
[ "$LAN_STATUS" -eq 0 ] || lan_fail "pc-b ended with status $LAN_STATUS"
lan_fence pc-console tdlan-da-cal "${log[pc-c]}"
lan_alive "${pid[pc-c]}" || lan_fail "pc-c ended too"

# The ended client left nothing behind that stops a new start.
lan_start_tidings pc-a
again=$LAN_PID again_log=$LAN_LOG
lan_fence pc-console tdlan-da-amy "$again_log"
lan_alive "$again" || lan_fail "the restarted client on pc-a ended"
lan_say "dwnapp ended the addressed clients only"
