#!/usr/bin/env bash
# A newcomer's PC with a broken set-up: the client tells the user what is wrong and ends once they
# press OK (or ends silently when the shared folder is not there), never becomes resident and sends
# nothing. A final start with the set-up repaired shows the PC itself was sound.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
lan_init "$@"

lan_add_pc pc-new tdlan-newbie
lan_add_pc pc-watch
lan_xvfb pc-new
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"
new_ip=$(lan_pc_ip pc-new)
ini=$(lan_pc_dir pc-new)/Tidings.ini
sys=$(lan_shared)/TidingsSys.ini

data_path() { printf '[DataPath]\r\nPath=%s\r\n' "$1" >"$ini"; }

# expect_refusal LABEL box|silent: starts the client and checks how it refuses.
expect_refusal() {
    local label=$1 how=$2
    lan_spawn pc-new
    local pid=$LAN_PID log=$LAN_LOG
    if [ "$how" = box ]; then
        local box
        box=$(lan_wait_window pc-new '^Tidings$' 15 "$pid") || lan_fail "$label: no message box"
        lan_screenshot pc-new "$LAN_DIR/logs/$label.png"
        sleep 0.3
        lan_alive "$pid" || lan_fail "$label: ended before the message was answered"
        lan_port_bound pc-new "$LAN_PORT" "$pid" && lan_fail "$label: took the port"
        lan_press pc-new "$box" alt+o
    fi
    lan_wait_exit "$pid" 5 || lan_fail "$label: still runs"
    [ "$LAN_STATUS" -eq 0 ] || lan_fail "$label: ended with status $LAN_STATUS"
    grep -q 'Tidings is resident' "$log" && lan_fail "$label: became resident"
    [ ! -s "$capture" ] || lan_fail "$label: sent a datagram: $(cat "$capture")"
    lan_say "$label: refused ($how)"
}

mv "$ini" "$ini.saved"
expect_refusal missing-ini box
mv "$ini.saved" "$ini"

data_path /nonexistent/tidings-share
expect_refusal data-path-missing-folder silent

data_path ""
expect_refusal data-path-empty box

# A shared folder the user may not write into, without its Messages folder.
locked=$LAN_DIR/locked-share
mkdir -p "$locked"
cp "$sys" "$locked/TidingsSys.ini"
chmod 555 "$locked"
data_path "$locked"
expect_refusal messages-folder-not-creatable box

data_path "$(lan_shared)"
lan_set_ini "$sys" WinSock Port abc
expect_refusal port-not-a-number box
lan_set_ini "$sys" WinSock Port 70000
expect_refusal port-out-of-range box

lan_set_ini "$sys" WinSock Port "$LAN_PORT"
lan_start_tidings pc-new
lan_wait_captured "$capture" "$new_ip" "" 5 || lan_fail "the repaired PC did not announce itself"
