#!/usr/bin/env bash
# A profile change in the console of one PC turns a client PC into an administrator PC without a restart,
# and back: on pc-admin the administrator opens the console with keys, finds bob on the User Profiles tab
# and makes him an administrator (Update), adds a profile for cy as an administrator (Add) and deletes it
# again (Delete). After each action TidingsUsr.dat is compared byte for byte with what the action must
# write (bob's own defaults kept), the "ctu|<key>|updusr|" datagram is captured on another PC, and the
# running client of the PC concerned reads its profile again: its window becomes "Tidings Admin", or
# "Tidings Client" again, in the same process. Screenshots of the User Profiles and Group Configuration
# tabs go to the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-cu-ada bob=tdlan-cu-bob cy=tdlan-cu-cy
password=Sesame-42
usr=$(lan_shared)/TidingsUsr.dat
lan_grp_table "All Users" "Front Desk" "Sales"
lan_usr_rec 1 "$admin" mode=a notify=p groups=xoxooooooooooooo wav=None
lan_usr_rec 2 "$bob" mode=c groups=xxoooooooooooooo desc="Bob Berg" snd=u wav=chimes font=12 color=255 bold=t
# The console password, kept as the console keeps it: PBKDF2-HMAC-SHA256 with a salt and a round count.
salt=00112233445566778899aabbccddeeff rounds=10000
hash=$(lan_python -c 'import hashlib, sys
print(hashlib.pbkdf2_hmac("sha256", sys.argv[1].encode(), bytes.fromhex(sys.argv[2]), int(sys.argv[3])).hex())' \
    "$password" "$salt" "$rounds")
ini=$(lan_shared)/TidingsSys.ini
lan_set_ini "$ini" Console Salt "$salt"
lan_set_ini "$ini" Console Iterations "$rounds"
lan_set_ini "$ini" Console Hash "$hash"

lan_add_pc pc-admin "$admin"
lan_add_pc pc-b "$bob"
lan_add_pc pc-c "$cy"
lan_add_pc pc-watch
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"
declare -A pid log
for pc in pc-b pc-c; do
    lan_xvfb "$pc"
    lan_start_tidings "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
    grep -q ", mode c," "$LAN_LOG" || lan_fail "$pc does not start as a client: $(cat "$LAN_LOG")"
done
lan_adm_up pc-admin "$admin" pc-watch cu-1.rtf
adm=$LAN_ADM main=$LAN_MAIN

keys() { lan_x pc-admin xdotool key --clearmodifiers "$@"; }
# press KEY...: each key acts a moment later (a button, an option), so each is given that moment.
press() {
    local k
    for k in "$@"; do
        keys "$k"
        sleep 0.4
    done
}
type_text() { lan_x pc-admin xdotool type --clearmodifiers --delay 15 -- "$1"; }
# answer KEY LABEL: the question that came up is shown (screenshot LABEL) and answered with KEY.
answer() {
    local b
    b=$(lan_wm_box pc-admin "$adm" 10) || lan_fail "no question came up: $(tail -n 5 "$LAN_ADM_LOG")"
    lan_wm_wait_active pc-admin "$b" 5 || lan_fail "the question did not take the keys"
    lan_gui_shot pc-admin "$2"
    keys "$1"
    lan_gui_wait_gone pc-admin "$b" 5 || lan_fail "$1 did not answer the question"
}
# told PC KEY TITLE: the console broadcast "ctu|KEY|updusr|", the PC's client ran it once more than
# before ($runs) and its window, in the same process, is now titled TITLE.
told() {
    local pc=$1 key=$2 title=$3
    lan_wait_captured "$capture" "$(lan_pc_ip pc-admin)" "$(lan_hex "ctu|$key|updusr|")" 10 ||
        lan_fail "no ctu|$key|updusr| from the console's PC"
    local deadline=$((SECONDS + 10))
    until [ "$(lan_log_count "${log[$pc]}" 'Tidings runs command updusr|')" -gt "$runs" ]; do
        [ $SECONDS -lt "$deadline" ] || lan_fail "$pc did not run updusr: $(tail -n 5 "${log[$pc]}")"
        sleep 0.1
    done
    lan_wait_window "$pc" "^$title\$" 10 "${pid[$pc]}" >/dev/null ||
        lan_fail "the window of $pc did not become \"$title\""
    lan_alive "${pid[$pc]}" || lan_fail "the client of $pc ended"
}
# changed_only BEFORE OFFSET BYTES: TidingsUsr.dat is BEFORE with BYTES written at OFFSET, and nothing else.
changed_only() {
    lan_python - "$1" "$2" "$3" "$usr" <<'EOF' || lan_fail "TidingsUsr.dat is not as the action must leave it"
import sys
before, offset, new, path = open(sys.argv[1], "rb").read(), int(sys.argv[2]), sys.argv[3], sys.argv[4]
new = new.encode("cp1252").replace(b"\\r", b"\r")
want = before[:offset] + new + before[offset + len(new):]
have = open(path, "rb").read()
if have != want:
    print("want", want[offset:offset + 147], "\nhave", have[offset:offset + 147], file=sys.stderr)
    sys.exit(1)
EOF
}

# ---- the console, opened with the office's password -------------------------------------------------
lan_wm_wait_active pc-admin "$main" 10 || lan_fail "the main window is not active"
lan_press pc-admin "$main" ctrl+alt+s
dialog=$(lan_wait_window pc-admin '^System Password$' 10 "$adm") || lan_fail "Ctrl+Alt+S opened no password dialog"
lan_wm_wait_active pc-admin "$dialog" 5 || lan_fail "the password dialog did not take the keys"
type_text "$password"
keys Return
console=$(lan_wait_window pc-admin '^Tidings - System Configuration$' 15 "$adm") ||
    lan_fail "the console did not open: $(tail -n 5 "$LAN_ADM_LOG")"
lan_wm_wait_active pc-admin "$console" 5 || lan_fail "the console did not take the keys"
sleep 0.5

# ---- 1. bob becomes an administrator: find, show, Admin, Update --------------------------------------
cp "$usr" "$LAN_DIR/usr-1"
type_text "$bob" # the find box selects the first key beginning so
keys Return
sleep 0.4
lan_gui_shot pc-admin console-profiles-bob
press alt+m alt+u
answer alt+y console-profiles-update-question
# Only bob's mode changes; his description, groups and own defaults stay as they were.
changed_only "$LAN_DIR/usr-1" $((147 + 3)) a
runs=0
told pc-b "$bob" 'Tidings Admin'
lan_screenshot pc-b "$LAN_DIR/logs/console-updusr-bob-admin.png"

# ---- 2. a profile for cy, as an administrator: key, description, Admin, Add ---------------------------
cp "$usr" "$LAN_DIR/usr-2"
keys Tab Tab # from the find box over the list to the key
type_text "$cy"
keys Tab Tab # over Get Current to the description
type_text "Cy Cole"
press alt+m alt+a
answer alt+y console-profiles-add-question
record=$(printf '003apoooooooooooooooon %-24s%-40s%59s\\r' "$cy" "Cy Cole" "")
changed_only "$LAN_DIR/usr-2" $((2 * 147)) "$record"
runs=0
told pc-c "$cy" 'Tidings Admin'
lan_gui_shot pc-admin console-profiles-added

# ---- 3. cy's profile deleted: the record blanked in place, cy a client again ----------------------------
cp "$usr" "$LAN_DIR/usr-3"
type_text "$cy"
keys Return
sleep 0.4
press alt+d
answer alt+y console-profiles-delete-question
changed_only "$LAN_DIR/usr-3" $((2 * 147)) "003$(printf '%143s' '')\\r"
runs=1
told pc-c "$cy" 'Tidings Client'

# ---- the groups tab, and out ------------------------------------------------------------------------
keys ctrl+shift+Tab
sleep 0.4
lan_gui_shot pc-admin console-groups
lan_press pc-admin "$console" Escape
lan_gui_wait_gone pc-admin "$console" 5 || lan_fail "Escape did not close the console"
lan_alive "$adm" || lan_fail "the administrator's client ended"
lan_say "profile changes in the console reached the PCs concerned"
