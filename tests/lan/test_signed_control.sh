#!/usr/bin/env bash
# Signed control commands on the virtual LAN. The administrator opens the console, makes the console's
# key with "Protect..." on the LAN PC Control tab, and the key's public half goes into [Security]
# TrustedKeys of pc-k's Tidings.ini; pc-u stays unkeyed. A "shella|" command from the console to All
# Users then goes out signed only: the keyed PC obeys it, the unkeyed PC (and the console's own PC,
# also unkeyed) ignore the kind they do not know. From another PC an attacker sends the same command
# plain, replays the captured signed datagram, and sends it altered: the keyed PC refuses each (and logs
# why), the unkeyed PCs obey the plain one as before. With "also send unsigned" ticked the console sends
# the command again signed and plain, and every PC obeys it once more. Screenshots of the tab and the dialog go to
# the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-sg-ada kay=tdlan-sg-kay una=tdlan-sg-una
office_password=Sesame-17
lan_grp_table "All Users"
lan_usr_rec 1 "$admin" mode=a notify=p groups=xooooooooooooooo wav=None
lan_usr_rec 2 "$kay" groups=xooooooooooooooo wav=None
lan_usr_rec 3 "$una" groups=xooooooooooooooo wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-k "$kay"
lan_add_pc pc-u "$una"
lan_add_pc pc-attack
lan_add_pc pc-watch
drop=$LAN_DIR/drop
mkdir -m 1777 "$drop"
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"

lan_adm_up pc-admin "$admin" pc-watch sg-1.rtf
adm=$LAN_ADM
admin_log=$LAN_ADM_LOG
# The administrator may write the settings (the console keeps its password there).
chown "$admin:" "$(lan_shared)/TidingsSys.ini"
keys() { lan_adm_keys pc-admin "$@"; }
press() { lan_adm_press pc-admin "$@"; }
type_text() { lan_adm_type pc-admin "$1"; }
answer() { lan_adm_answer pc-admin "$adm" "$1" "$2"; }
# from_admin: the payloads (hex) the administrator's PC broadcast, empty datagrams left out, in order.
from_admin() { awk -F'\t' -v src="$(lan_pc_ip pc-admin)" '$1 == src && $4 > 0 { print $5 }' "$capture"; }
# ran PC: the steps whose command ran on PC, in order, joined with commas.
ran() { paste -sd, "$drop/ran-$1" 2>/dev/null || true; }
# command STEP: the command line that appends STEP to the drop file of the PC that runs it.
command() { echo "/bin/sh -c \"echo $1 >> $drop/ran-\$(hostname)\""; }
# unhex HEX: the bytes as text.
unhex() { lan_python -c 'import sys; sys.stdout.write(bytes.fromhex(sys.argv[1]).decode("latin-1"))' "$1"; }

# ---- 1. the console, its LAN PC Control tab, and the key --------------------------------------------
lan_adm_console pc-admin "$adm" tidings
console=$LAN_CONSOLE
lan_wait_window pc-admin '^New System Password$' 10 "$adm" >/dev/null || lan_fail "no new password dialog"
type_text "$office_password"
keys Tab
type_text "$office_password"
keys Return
answer alt+o signed-0-password-set
lan_gui_viewable pc-admin "$console" || lan_fail "the console closed after the new password was set"
lan_x pc-admin xdotool windowactivate --sync "$console" 2>/dev/null || true
lan_wm_wait_active pc-admin "$console" 5 || lan_fail "the console did not take the keys ($(lan_wm_active pc-admin))"
# The console opens on User Profiles; Ctrl+Tab goes on to LAN PC Control.
keys ctrl+Tab
sleep 0.3
type_text pelican
sleep 0.3
lan_gui_shot pc-admin signed-1-lan-control
# open_protect: Protect... pressed from the keyboard. It has no letter of its own; it stands before
# "Enable control message on this PC" in the tab order: Alt+E twice takes the focus there (leaving the
# box as it was), Shift+Tab goes back to the button and Space presses it.
open_protect() {
    press alt+e alt+e
    keys shift+Tab space
}
open_protect
dialog=$(lan_wait_window pc-admin '^Protect control commands$' 10 "$adm") || {
    lan_gui_shot pc-admin signed-no-dialog
    lan_fail "Protect... did not open the dialog"
}
sleep 0.3
lan_gui_shot pc-admin signed-2-protect-dialog
key_file=$(lan_pc_dir pc-admin)/home/.config/tidings/console.key
[ -s "$key_file" ] || lan_fail "no key in $key_file: $(find "$(lan_pc_dir pc-admin)/home" -type f)"
[ "$(stat -c '%a %U' "$key_file")" = "600 $admin" ] || lan_fail "the key file is $(stat -c '%a %U' "$key_file")"
[ "$(stat -c '%a' "$(dirname "$key_file")")" = 700 ] || lan_fail "the key folder is open to others"
grep -rqF -f "$key_file" "$(lan_shared)" && lan_fail "the secret key stands in the shared folder"
# A libsodium secret key is the seed followed by the public key.
public=$(lan_python -c 'import base64, sys; print(base64.b64encode(base64.b64decode(open(sys.argv[1]).read())[32:]).decode())' "$key_file")
lan_say "the console's public key: $public"
keys Escape
lan_gui_wait_gone pc-admin "$dialog" 5 || lan_fail "Escape did not close the dialog"

# ---- 2. a keyed PC and an unkeyed one ----------------------------------------------------------------
printf '[Security]\r\nTrustedKeys=%s\r\n' "$public" >>"$(lan_pc_dir pc-k)/Tidings.ini"
declare -A log pid
for pc in pc-k pc-u; do
    lan_start_tidings "$pc"
    log[$pc]=$LAN_LOG pid[$pc]=$LAN_PID
done
fence_all() { lan_fence pc-watch "$kay" "${log[pc-k]}" "$una" "${log[pc-u]}" "$admin" "$admin_log"; }
fence_all
grep -qx 'Tidings trusts 1 signing key(s): control commands only when signed' "${log[pc-k]}" ||
    lan_fail "pc-k does not say it trusts the key: $(grep -i trust "${log[pc-k]}")"

# ---- 3. the console's signed command to All Users -------------------------------------------------------
# Shell Application (Alt+P), Group (Alt+G), All Users found and chosen, Send: the empty argument is
# refused first and the focus goes to it.
lan_x pc-admin xdotool windowfocus --sync "$console"
press alt+p alt+g
type_text All
keys Return
press alt+s
answer alt+o signed-3-application-required
type_text "$(command 1)"
press alt+s
answer alt+y signed-3-question
deadline=$((SECONDS + 10))
until [ -s "$drop/ran-pc-k" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
fence_all
sleep 0.5
[ "$(from_admin | wc -l)" -eq 1 ] || lan_fail "the console sent $(from_admin | wc -l) datagrams, not one"
signed=$(from_admin)
text=$(unhex "$signed")
[[ $text == sig\|* ]] || lan_fail "the console's datagram is not signed: $text"
[[ $text == *"|ctg|xooooooooooooooo|shella|$(command 1)" ]] || lan_fail "the signed datagram wraps otherwise: $text"
[ "$(ran pc-k)" = 1 ] || lan_fail "the keyed PC did not obey the signed command once: $(ran pc-k)"
[ "$(ran pc-u)" = "" ] || lan_fail "the unkeyed PC obeyed a signed datagram: $(ran pc-u)"
[ "$(ran pc-admin)" = "" ] || lan_fail "the console's unkeyed PC obeyed a signed datagram"

# ---- 4. the attacker: plain, replayed, altered ---------------------------------------------------------
lan_send pc-attack "ctg|xooooooooooooooo|shella|$(command 2)"
lan_send_hex pc-attack "$signed"
# alter HEX OLD NEW: the signed datagram with OLD replaced by NEW and a fresh nonce (the nonce it had
# is remembered: sent with it the datagram would be refused as a replay before its signature is checked).
alter() {
    lan_python -c '
import base64, os, sys
fields = bytes.fromhex(sys.argv[1]).split(b"|", 5)
fields[3] = base64.b64encode(os.urandom(16))
fields[5] = fields[5].replace(sys.argv[2].encode(), sys.argv[3].encode(), 1)
print(b"|".join(fields).hex())' "$@"
}
altered=$(alter "$signed" "echo 1" "echo 3")
[[ $(unhex "$altered") == *"echo 3"* ]] || lan_fail "the command was not altered"
lan_send_hex pc-attack "$altered"
# The same signature under a mask for every group.
lan_send_hex pc-attack "$(alter "$signed" "ctg|xooooooooooooooo|" "ctg|xxxxxxxxxxxxxxxx|")"
fence_all
sleep 0.5
[ "$(ran pc-k)" = 1 ] || lan_fail "the keyed PC obeyed the attacker: $(ran pc-k)"
[ "$(ran pc-u)" = 2 ] || lan_fail "the unkeyed PC did not obey the plain command alone: $(ran pc-u)"
[ "$(ran pc-admin)" = 2 ] || lan_fail "the console's unkeyed PC: $(ran pc-admin)"
for why in 'a control datagram that is not signed: ctg|' 'a signed datagram (replayed)' \
    'a signed datagram (bad signature)'; do
    grep -qF "Tidings ignored $why" "${log[pc-k]}" || lan_fail "pc-k did not log \"$why\": $(grep ignored "${log[pc-k]}")"
done
[ "$(grep -c 'Tidings ignored a signed datagram (bad signature)' "${log[pc-k]}")" -eq 2 ] ||
    lan_fail "pc-k logged: $(grep ignored "${log[pc-k]}")"
[ "$(grep -c 'Tidings ignored' "${log[pc-k]}")" -eq 4 ] || lan_fail "pc-k logged: $(grep ignored "${log[pc-k]}")"
grep -qi -e 'ignored' -e 'trust' -e 'sig|' "${log[pc-u]}" && lan_fail "the unkeyed PC logged something new: $(grep -i -e ignored -e trust "${log[pc-u]}")"

# ---- 5. also send unsigned ---------------------------------------------------------------------------
lan_x pc-admin xdotool windowfocus --sync "$console"
open_protect
dialog=$(lan_wait_window pc-admin '^Protect control commands$' 10 "$adm") || lan_fail "the dialog did not open again"
press alt+u
lan_gui_shot pc-admin signed-4-also-unsigned
keys Escape
lan_gui_wait_gone pc-admin "$dialog" 5 || lan_fail "Escape did not close the dialog"
grep -q '^AlsoSendUnsigned=True' "$(dirname "$key_file")/console.ini" || lan_fail "the choice was not kept"
# The same command again (its text is still in the box), to All Users.
press alt+p alt+g
type_text All
keys Return
press alt+s
answer alt+y signed-5-question
deadline=$((SECONDS + 10))
until [ "$(ran pc-u)" = 2,1 ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
fence_all
sleep 0.5
[ "$(from_admin | wc -l)" -eq 3 ] || lan_fail "the console sent $(from_admin | wc -l) datagrams in all, not 3"
[[ $(unhex "$(from_admin | sed -n 2p)") == sig\|*"|ctg|xooooooooooooooo|shella|$(command 1)" ]] ||
    lan_fail "the second command's first datagram is not the signed one"
[ "$(unhex "$(from_admin | sed -n 3p)")" = "ctg|xooooooooooooooo|shella|$(command 1)" ] ||
    lan_fail "the second command's second datagram is not the plain one"
# A new signature (a new nonce): the keyed PC obeys the same command again, once.
[ "$(ran pc-k)" = 1,1 ] || lan_fail "the keyed PC: $(ran pc-k)"
[ "$(ran pc-u)" = 2,1 ] || lan_fail "the unkeyed PC: $(ran pc-u)"
[ "$(ran pc-admin)" = 2,1 ] || lan_fail "the console's PC: $(ran pc-admin)"
lan_press pc-admin "$console" Escape
lan_gui_wait_gone pc-admin "$console" 5 || lan_fail "Escape did not close the console"
for pc in pc-k pc-u; do lan_alive "${pid[$pc]}" || lan_fail "the program on $pc ended"; done
lan_alive "$adm" || lan_fail "the program on pc-admin ended"
lan_say "the keyed PC obeyed the console's signed commands only; the unkeyed PCs as before"
