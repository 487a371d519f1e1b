#!/usr/bin/env bash
# The console's Global Configuration tab driven with keys as an administrator would, while another PC
# writes keys of its own into the same TidingsSys.ini: a negative port is refused with the box's message
# and nothing is written; new values, confirmed with Yes, are written trimmed and in place, every other
# line of the file (a comment, a line of no meaning, the console password, the other PC's keys) kept byte
# for byte; the backup then copies the three files under the generation that follows 999 (001), the copy
# of the settings holding its own number. Screenshots of each step go to the test's log folder (and to
# $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-gc-ada
password=Sesame-42
lan_grp_table "All Users" "Front Desk"
lan_usr_rec 1 "$admin" mode=a notify=p wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-b
lan_add_pc pc-watch
ini=$(lan_shared)/TidingsSys.ini
# The console password as the console keeps it (PBKDF2-HMAC-SHA256, salt, rounds).
salt=0f1e2d3c4b5a69788796a5b4c3d2e1f0
hash=$(lan_python -c 'import hashlib, sys; print(hashlib.pbkdf2_hmac("sha256", sys.argv[1].encode(),
    bytes.fromhex(sys.argv[2]), 10000).hex())' "$password" "$salt")
settings() { # PORT DAYS FORMAT PROFILE SCHEDULER SHOWRECENT BACKUP
    printf '; settings of the office\r\n[WinSock]\r\nPort=%s\r\n\r\nnot an entry\r\n[MsgRetention]\r\nDays=%s\r\n' "$1" "$2"
    printf '[Time]\r\nFormat=%s\r\n[Signature]\r\nType=login\r\n[Profile]\r\nType=%s\r\n' "$3" "$4"
    printf '[Scheduler]\r\nPcName=%s\r\n[Messages]\r\nShowRecent=%s\r\nMissed=True\r\n' "$5" "$6"
    printf '[Console]\r\nSalt=%s\r\nIterations=10000\r\nHash=%s\r\n[Main]\r\nBackup=%s\r\n' "$salt" "$hash" "$7"
}
settings 5891 7 12hr login pc-old False 999 >"$ini"
# Administrators may replace the settings file (the shared folder has the sticky bit).
chown "$admin:" "$ini"
cp "$ini" "$LAN_DIR/ini-before"

lan_adm_up pc-admin "$admin" pc-watch cs-1.rtf
adm=$LAN_ADM

# ---- the console, on its Global Configuration tab -------------------------------------------------------
lan_adm_console pc-admin "$adm" "$password"
console=$LAN_CONSOLE
lan_wm_wait_active pc-admin "$console" 5 || lan_fail "the console did not take the keys"
# It opens on User Profiles; two tabs back is Global Configuration, whose first box, the port, takes the
# keys.
lan_adm_press pc-admin ctrl+shift+Tab ctrl+shift+Tab
lan_gui_shot pc-admin settings-1-loaded
cmp -s "$ini" "$LAN_DIR/ini-before" || lan_fail "opening the console changed TidingsSys.ini: $(cat -A "$ini")"

# Another PC writes a key of its own while the console is open.
another=$LAN_DIR/another.ini
lan_in pc-b "$LAN_PY" - "$ini" <<'EOF'
import os, sys
path = sys.argv[1]
data = open(path, "rb").read() + b"[Front Desk]\r\nPrinter=hall\r\n"
open(path + ".pc-b", "wb").write(data)
os.rename(path + ".pc-b", path)
EOF
chown "$admin:" "$ini"
cp "$ini" "$another"

# A negative port is refused: the message, then the port box again with its text selected.
lan_adm_keys pc-admin ctrl+a
lan_adm_type pc-admin "-5891"
lan_adm_press pc-admin alt+u
lan_adm_answer pc-admin "$adm" alt+o settings-2-port-refused
cmp -s "$ini" "$another" || lan_fail "the refused port changed TidingsSys.ini"

# Port (typed over the selection, with a blank), retention, scheduler PC in capitals, 24 hr, computer
# names for profiles, show the most recent message first.
lan_adm_type pc-admin "6100 "
lan_adm_keys pc-admin Tab ctrl+a
lan_adm_type pc-admin 14
lan_adm_keys pc-admin Tab ctrl+a
lan_adm_type pc-admin PC-Sched
lan_adm_press pc-admin Tab Tab space Tab Right Tab Right
lan_gui_shot pc-admin settings-3-changed
lan_adm_press pc-admin alt+u
lan_adm_answer pc-admin "$adm" alt+y settings-4-question
sleep 0.5
lan_gui_shot pc-admin settings-5-saved
settings 6100 14 24hr computer pc-sched True 999 >"$LAN_DIR/ini-expected"
printf '[Front Desk]\r\nPrinter=hall\r\n' >>"$LAN_DIR/ini-expected"
cmp "$ini" "$LAN_DIR/ini-expected" >&2 || lan_fail "TidingsSys.ini after Update:
$(cat -A "$ini")"

# ---- the backup: after 999 comes 001, and the copies are the files as they are -------------------------
lan_adm_press pc-admin alt+b
lan_adm_answer pc-admin "$adm" alt+o settings-6-backup-notice
settings 6100 14 24hr computer pc-sched True 001 >"$LAN_DIR/ini-expected"
printf '[Front Desk]\r\nPrinter=hall\r\n' >>"$LAN_DIR/ini-expected"
cmp "$ini" "$LAN_DIR/ini-expected" >&2 || lan_fail "the backup counter is not 001: $(cat -A "$ini")"
backup=$(lan_shared)/Backup
cmp "$backup/TidingsSys.001" "$ini" || lan_fail "the settings copy differs"
cmp "$backup/TidingsUsr.001" "$(lan_shared)/TidingsUsr.dat" || lan_fail "the profile copy differs"
cmp "$backup/TidingsGrp.001" "$(lan_shared)/TidingsGrp.dat" || lan_fail "the group copy differs"
[ "$(ls "$backup" | wc -l)" -eq 3 ] || lan_fail "the Backup folder holds more than the copies: $(ls "$backup")"

lan_press pc-admin "$console" Escape
lan_gui_wait_gone pc-admin "$console" 5 || lan_fail "Escape did not close the console"
lan_alive "$adm" || lan_fail "the program ended"
lan_say "global configuration saved and backed up"
