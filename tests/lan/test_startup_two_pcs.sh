#!/usr/bin/env bash
# Two office PCs start the client: each becomes resident under its own login and computer name, and
# each announces itself with an empty broadcast from the message port, which a third PC receives.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-maria mode=a desc="María Pérez"
lan_usr_rec 2 tdlan-peter mode=c groups=oxoooooooooooooo
lan_grp_table "All Users" "Accounts"
records_before=$(cat "$(lan_shared)"/Tidings{Usr,Grp}.dat | md5sum)

lan_add_pc pc-alpha tdlan-maria
lan_add_pc pc-beta tdlan-peter
lan_add_pc pc-watch
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"

declare -A pid log
lan_start_tidings pc-alpha
pid[pc-alpha]=$LAN_PID log[pc-alpha]=$LAN_LOG
lan_start_tidings pc-beta
pid[pc-beta]=$LAN_PID log[pc-beta]=$LAN_LOG

# Who each client takes its user to be: the login name (the profile type is "login"), its mode from
# that user's record.
grep -q "Tidings is resident: user tdlan-maria, computer pc-alpha, mode a, port $LAN_PORT" "${log[pc-alpha]}" ||
    lan_fail "pc-alpha: $(cat "${log[pc-alpha]}")"
grep -q "Tidings is resident: user tdlan-peter, computer pc-beta, mode c, port $LAN_PORT" "${log[pc-beta]}" ||
    lan_fail "pc-beta: $(cat "${log[pc-beta]}")"

# Each start-up announcement: empty, from the message port of its PC, to the broadcast address.
for pc in pc-alpha pc-beta; do
    ip=$(lan_pc_ip "$pc")
    lan_wait_captured "$capture" "$ip" "" 5 || lan_fail "no empty datagram from $pc: $(cat "$capture")"
    awk -F'\t' -v ip="$ip" -v port="$LAN_PORT" '$1 == ip && ($2 != port || $3 != "255.255.255.255" || $4 != 0) {
        bad = 1 } END { exit bad }' "$capture" || lan_fail "unexpected datagram from $pc: $(cat "$capture")"
    [ "$(lan_captured "$capture" "$ip" "")" -eq 1 ] || lan_fail "$pc announced itself more than once"
    lan_port_bound "$pc" "$LAN_PORT" "${pid[$pc]}" || lan_fail "$pc does not listen on port $LAN_PORT"
done

# Both stay resident, and neither start changed the profile or group records.
sleep 1
for pc in pc-alpha pc-beta; do
    lan_alive "${pid[$pc]}" || lan_fail "$pc ended: $(cat "${log[$pc]}")"
done
[ "$(cat "$(lan_shared)"/Tidings{Usr,Grp}.dat | md5sum)" = "$records_before" ] || lan_fail "the records changed"
lan_say "both PCs resident and announced"
