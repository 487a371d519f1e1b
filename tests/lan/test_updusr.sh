#!/usr/bin/env bash
# "updusr|" makes the client read its user's profile again while it keeps running: new groups decide
# which group messages it lists from then on, a mode changed from client to administrator turns its
# window into the administrator's ("Tidings Admin"), and a profile removed altogether makes the user a
# client of group 1 again. The PC has a screen, so the window can be looked at from outside.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-uu-uma mode=c groups=xooooooooooooooo
lan_grp_table "All Users" "Accounts"
lan_add_pc pc-uma tdlan-uu-uma
lan_add_pc pc-console
lan_xvfb pc-uma
lan_start_tidings pc-uma
uma=$LAN_PID log=$LAN_LOG
grep -q 'Tidings is resident: user tdlan-uu-uma, computer pc-uma, mode c,' "$log" || lan_fail "$(cat "$log")"

# title_is TITLE: the client's main window carries TITLE (waiting a little for it); its height in
# pixels goes to $height.
title_is() {
    local id
    id=$(lan_wait_window pc-uma "^$1\$" 5 "$uma") || return 1
    height=$(lan_x pc-uma xdotool getwindowgeometry --shell "$id" | sed -n 's/^HEIGHT=//p')
}
# round N GROUP1 GROUP2: sends a message to group 1 and one to group 2; each argument says whether the
# client must list it (1) or not (0).
round() {
    local n=$1 want1=$2 want2=$3
    lan_msg_rtf "g1-$n.rtf"
    lan_msg_rtf "g2-$n.rtf"
    lan_send pc-console "grp|xooooooooooooooo|maria|g1-$n.rtf"
    lan_send pc-console "grp|oxoooooooooooooo|maria|g2-$n.rtf"
    lan_fence pc-console tdlan-uu-uma "$log"
    [ "$(lan_listed "$log" "g1-$n.rtf")" -eq "$want1" ] || lan_fail "round $n: group 1 listed $(lan_listed "$log" "g1-$n.rtf")"
    [ "$(lan_listed "$log" "g2-$n.rtf")" -eq "$want2" ] || lan_fail "round $n: group 2 listed $(lan_listed "$log" "g2-$n.rtf")"
}
# updusr: the command, and the client's word that it ran it.
updusr() {
    local before
    before=$(lan_log_count "$log" 'Tidings runs command updusr|')
    lan_send pc-console "ctu|tdlan-uu-uma|updusr|"
    lan_fence pc-console tdlan-uu-uma "$log"
    [ "$(lan_log_count "$log" 'Tidings runs command updusr|')" -eq $((before + 1)) ] || lan_fail "updusr was not run"
}

round 1 1 0
title_is 'Tidings Client' || lan_fail "the window is not the client's"
client_height=$height
lan_screenshot pc-uma "$LAN_DIR/logs/updusr-client.png"

# Group 2 and administrator, without a restart.
lan_usr_rec 1 tdlan-uu-uma mode=a groups=oxoooooooooooooo
round 2 1 0 # nothing changes before the command
updusr
round 3 0 1
title_is 'Tidings Admin' || lan_fail "the window did not become the administrator's"
# The administrator's window adds the outgoing message above the incoming one.
[ "$height" -gt "$client_height" ] || lan_fail "the window kept its height ($client_height, now $height)"
lan_screenshot pc-uma "$LAN_DIR/logs/updusr-admin.png"

# The record gone (its slot now someone else's): a client in group 1 again.
lan_usr_rec 1 tdlan-uu-other mode=a groups=oxoooooooooooooo
updusr
round 4 1 0
title_is 'Tidings Client' || lan_fail "the window did not go back to the client's"
[ "$height" -eq "$client_height" ] || lan_fail "the client's window is $height high, was $client_height"
lan_alive "$uma" || lan_fail "the client ended"
lan_say "updusr re-read the profile"
