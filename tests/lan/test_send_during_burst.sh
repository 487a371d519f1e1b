#!/usr/bin/env bash
# A message sent while datagrams pour in is not lost, and goes out once. Another PC floods the
# administrator's PC with datagrams that are not for it while the administrator sends a message to one
# user through the real send dialog; the datagrams handled while the dialog saves the file and builds
# the send list must leave that list alone. Three rounds (New Message each time): each broadcasts the
# user's datagram naming the new file exactly once, with no notice that the message was sent already.
# Screenshots of every step go to the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-sf-burst-ada bob=tdlan-sf-burst-bob
lan_grp_table "All Users"
lan_usr_rec 1 "$admin" mode=a notify=p wav=None
lan_usr_rec 2 "$bob" wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-b "$bob"
lan_add_pc pc-flood
lan_add_pc pc-watch
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"
lan_start_tidings pc-b
b_log=$LAN_LOG
lan_adm_up pc-admin "$admin" pc-watch burst-0.rtf
adm=$LAN_ADM admin_ip=$(lan_pc_ip pc-admin)

# The flood: datagrams for nobody on this LAN, one every 2 ms, from pc-flood.
flood_code='
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
texts = [b"usr|nobody|peter|x.rtf", b"grp|oooooooooooooooo|peter|x.rtf"]
n = 0
while True:
    s.sendto(texts[n % 2], ("255.255.255.255", int(sys.argv[1])))
    n += 1
    time.sleep(0.002)'

for round in 1 2 3; do
    before=$(lan_adm_files)
    datagrams=$(lan_adm_payloads "$capture" "$admin_ip")
    text="Round $round: the lift is out of order"
    lan_adm_new pc-admin "$adm"
    lan_gui_type pc-admin "$LAN_MAIN" "$text"
    lan_adm_send_dialog pc-admin "$adm"
    lan_adm_pick_user pc-admin "$bob"
    lan_adm_background pc-flood "$LAN_DIR/logs/flood.log" "$flood_code" "$LAN_PORT"
    flood=$LAN_PID
    sleep 0.2
    lan_press pc-admin "$LAN_DIALOG" alt+s
    lan_gui_wait_gone pc-admin "$LAN_DIALOG" 10 || lan_fail "round $round: the send dialog stayed open after Send"
    sleep 1
    lan_stop "$flood"
    lan_gui_shot pc-admin "burst-$round-sent"
    if box=$(lan_wm_box pc-admin "$adm" 0); then
        lan_fail "round $round: a box came up after Send (screenshot burst-$round-sent.png)"
    fi
    file=$(comm -13 <(echo "$before") <(lan_adm_files))
    [ "$(printf '%s\n' "$file" | grep -c .)" -eq 1 ] || lan_fail "round $round: Send wrote not one message file: '$file'"
    want=$(lan_hex "usr|$bob|$admin|$file")
    lan_wait_captured "$capture" "$admin_ip" "$want" 10 ||
        lan_fail "round $round: usr|$bob|$admin|$file was not broadcast: $(grep -v "$(lan_hex '|peter|')" "$capture" | cut -f1,5)"
    lan_wait_listed "$b_log" "$file" 10 || lan_fail "round $round: pc-b did not list $file"
    lan_fence pc-watch "$bob" "$b_log"
    [ "$(lan_captured "$capture" "$admin_ip" "$want")" -eq 1 ] ||
        lan_fail "round $round: the datagram for $file was broadcast $(lan_captured "$capture" "$admin_ip" "$want") times"
    [ "$(lan_adm_payloads "$capture" "$admin_ip")" -eq $((datagrams + 1)) ] ||
        lan_fail "round $round: the administrator broadcast $(($(lan_adm_payloads "$capture" "$admin_ip") - datagrams)) datagrams, not one"
    [ "$(lan_listed "$b_log" "$file")" -eq 1 ] || lan_fail "round $round: pc-b listed $file more than once"
    lan_say "round $round: $file sent once"
done
lan_alive "$adm" || lan_fail "the administrator's program ended"
lan_say "three messages sent during a flood of datagrams, each broadcast once"
