#!/usr/bin/env bash
# The administrator console driven with keys as an administrator would, on a desktop with a window
# manager: Ctrl+Alt+S opens the password dialog; the first password opens the console, which asks for
# the office's own password before anything else (kept as a hash, never as its text); a wrong password
# leaves the dialog open; the right one opens the console on "User Profiles". On the "LAN PC Control"
# tab, the control password unlocks the commands; "shella|" goes to one user and "msgbox|3Lunch is
# served" to a group. The datagrams captured on another PC are compared byte for byte; the addressed
# PCs act (the program runs, the "System Message" box comes up), the others do not; with "Enable control
# message on this PC" cleared the sending PC ignores exactly its own command and obeys the next one.
# Screenshots of the password dialog, of each console tab and of the change password dialog go to the
# test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-cc-ada bob=tdlan-cc-bob cy=tdlan-cc-cy dee=tdlan-cc-dee
office_password=Sesame-42
lan_grp_table "All Users" "Front Desk" "Sales"
# Groups: the administrator and cy are in Sales (3), bob in Front Desk (2), dee in All Users only.
lan_usr_rec 1 "$admin" mode=a notify=p groups=xoxooooooooooooo wav=None
lan_usr_rec 2 "$bob" groups=xxoooooooooooooo wav=None
lan_usr_rec 3 "$cy" groups=xoxooooooooooooo wav=None
lan_usr_rec 4 "$dee" groups=xooooooooooooooo wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-b "$bob"
lan_add_pc pc-c "$cy"
lan_add_pc pc-d "$dee"
lan_add_pc pc-watch
drop=$LAN_DIR/drop
mkdir -m 1777 "$drop"
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"

declare -A pid log
for pc in pc-b pc-c pc-d; do
    lan_xvfb "$pc"
    lan_start_tidings "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
done
lan_adm_up pc-admin "$admin" pc-watch cc-1.rtf
adm=$LAN_ADM
pid[pc-admin]=$adm log[pc-admin]=$LAN_ADM_LOG
ini=$(lan_shared)/TidingsSys.ini
# Administrators may write the settings (the folder is shared with the sticky bit: a file is replaced by
# its owner only).
chown "$admin:" "$ini"

# from_admin: the payloads (hex) the administrator's PC broadcast, empty datagrams left out, in order.
from_admin() { awk -F'\t' -v src="$(lan_pc_ip pc-admin)" '$1 == src && $4 > 0 { print $5 }' "$capture"; }
# system_boxes PC: the number of "System Message" boxes on the PC's screen.
system_boxes() { lan_x "$1" xdotool search --onlyvisible --name '^System Message$' 2>/dev/null | grep -c . || true; }
# fence_all: every client has handled all that the administrator's PC broadcast before.
fence_all() { lan_fence pc-watch "$bob" "${log[pc-b]}" "$cy" "${log[pc-c]}" "$dee" "${log[pc-d]}"; }
# runs PC COMMAND: how often the client of PC carried out COMMAND (its first seven characters).
runs() { lan_log_count "${log[$1]}" "Tidings runs command $2"; }
keys() { lan_adm_keys pc-admin "$@"; }
press() { lan_adm_press pc-admin "$@"; }
type_text() { lan_adm_type pc-admin "$1"; }
answer() { lan_adm_answer pc-admin "$adm" "$1" "$2"; }

# ---- 1. no password set yet: the first password, then the office's own -----------------------------
grep -q '^\[Console\]' "$ini" && lan_fail "a console password is set before the test"
lan_adm_password pc-admin "$adm"
lan_gui_shot pc-admin console-1-password-dialog
lan_press pc-admin "$LAN_DIALOG" Escape
lan_gui_wait_gone pc-admin "$LAN_DIALOG" 5 || lan_fail "Escape did not close the password dialog"
lan_adm_console pc-admin "$adm" tidings
console=$LAN_CONSOLE
new=$(lan_wait_window pc-admin '^New System Password$' 10 "$adm") || {
    lan_gui_shot pc-admin console-no-new-password
    lan_fail "the first password did not lead to the new password dialog"
}
lan_wm_wait_active pc-admin "$new" 5 || lan_fail "the new password dialog did not take the keys"
lan_gui_shot pc-admin console-2-new-password
type_text "$office_password"
keys Tab
type_text "$office_password"
keys Return
answer alt+o console-3-password-changed
grep -q '^Hash=[0-9a-f]\{64\}' "$ini" || lan_fail "no password hash in TidingsSys.ini: $(cat "$ini")"
grep -rqF -e "$office_password" -e "${office_password,,}" "$(lan_shared)" &&
    lan_fail "the password stands in the shared folder as text"
lan_gui_viewable pc-admin "$console" || lan_fail "the console closed after the new password was set"
lan_press pc-admin "$console" Escape
lan_gui_wait_gone pc-admin "$console" 5 || lan_fail "Escape did not close the console"

# ---- 2. a wrong password, then the right one ----------------------------------------------------------
lan_adm_password pc-admin "$adm"
dialog=$LAN_DIALOG
for wrong in tidings "${office_password,,}"; do
    type_text "$wrong"
    keys Return
    sleep 0.5
    lan_gui_viewable pc-admin "$dialog" || lan_fail "the wrong password $wrong closed the dialog"
    lan_x pc-admin xdotool search --onlyvisible --name '^Tidings - System Configuration$' >/dev/null &&
        lan_fail "the wrong password $wrong opened the console"
    lan_wm_box pc-admin "$adm" 0 >/dev/null && lan_fail "a wrong password brought up a message"
done
lan_gui_shot pc-admin console-4-wrong-password
# The wrong text is selected: what is typed now replaces it.
type_text "$office_password"
keys Return
console=$(lan_wait_window pc-admin '^Tidings - System Configuration$' 15 "$adm") || lan_fail "the right password did not open the console"
lan_gui_wait_gone pc-admin "$dialog" 5 || lan_fail "the password dialog stayed on the screen"
lan_wm_wait_active pc-admin "$console" 5 || lan_fail "the console did not take the keys"
lan_gui_shot pc-admin console-5-user-profiles
# Ctrl+Tab walks the tabs: LAN PC Control, Global Configuration, Group Configuration.
for shot in console-6-lan-control console-7-global console-8-groups console-9-profiles-again console-10-lan-control; do
    keys ctrl+Tab
    sleep 0.3
    lan_gui_shot pc-admin "$shot"
    if [ "$shot" = console-7-global ]; then
        # "Change password..." asks for the old password and the new one twice; Escape leaves it.
        press alt+p
        change=$(lan_wait_window pc-admin '^Change System Password$' 10 "$adm") ||
            lan_fail "Alt+P on the Global Configuration tab did not open the change password dialog"
        lan_wm_wait_active pc-admin "$change" 5 || lan_fail "the change password dialog did not take the keys"
        lan_gui_shot pc-admin console-7-change-password
        lan_press pc-admin "$change" Escape
        lan_gui_wait_gone pc-admin "$change" 5 || lan_fail "Escape did not close the change password dialog"
        lan_wm_wait_active pc-admin "$console" 5 || lan_fail "the console did not take the keys again"
    fi
done

# ---- 3. LAN PC Control: unlocked by the control password ---------------------------------------------
# The focus is in the control password box. Another case unlocks nothing: the send options stay greyed.
type_text Pelican
press alt+g
lan_gui_shot pc-admin console-11-still-locked
[ "$(from_admin | grep -c .)" -eq 0 ] || lan_fail "the locked tab broadcast something"
keys ctrl+a
type_text pelican
sleep 0.3
lan_gui_shot pc-admin console-12-unlocked

# "shella|" to bob: Shell Application (Alt+P), Login (Alt+L), bob found and chosen with Enter, Send:
# the empty argument is refused first and the focus goes to it.
press alt+p alt+l
type_text "$bob"
keys Return
press alt+s
answer alt+o console-13-application-required
command="/bin/sh -c \"hostname > $drop/ran-\$(hostname)\""
type_text "$command"
press alt+s
answer alt+y console-14-question
want=$(lan_hex "ctu|$bob|shella|$command")
lan_wait_captured "$capture" "$(lan_pc_ip pc-admin)" "$want" 10 ||
    lan_fail "the console did not broadcast ctu|$bob|shella|...: $(from_admin)"
deadline=$((SECONDS + 10))
until [ -s "$drop/ran-pc-b" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
[ "$(cat "$drop/ran-pc-b" 2>/dev/null)" = pc-b ] || lan_fail "the program did not run on pc-b: $(ls "$drop")"
fence_all
sleep 0.5
[ "$(ls "$drop")" = ran-pc-b ] || lan_fail "the program ran elsewhere too: $(ls "$drop")"
for pc in pc-admin pc-c pc-d; do [ "$(runs "$pc" 'shella|')" -eq 0 ] || lan_fail "$pc ran the command for $bob"; done
[ "$(from_admin)" = "$want" ] || lan_fail "the console broadcast more than the one datagram: $(from_admin)"

# "msgbox|3Lunch is served" to Sales: Send Dialog Message Box (Alt+D puts the focus in its text),
# Question (Alt+Q), Group (Alt+G), Sales found and chosen, Send, Yes.
press alt+d
type_text "Lunch is served"
press alt+q alt+g
type_text Sal
keys Return
press alt+s
answer alt+y console-15-lunch-question
want2=$(lan_hex "ctg|ooxooooooooooooo|msgbox|3Lunch is served")
lan_wait_captured "$capture" "$(lan_pc_ip pc-admin)" "$want2" 10 ||
    lan_fail "the console did not broadcast the message box to Sales: $(from_admin)"
lan_wait_window pc-c '^System Message$' 10 "${pid[pc-c]}" >/dev/null || lan_fail "pc-c (Sales) showed no System Message"
lan_wait_window pc-admin '^System Message$' 10 "$adm" >/dev/null || lan_fail "the administrator's PC (Sales) showed no System Message"
fence_all
lan_gui_shot pc-admin console-16-lunch-here
for pc in pc-b pc-d; do
    [ "$(system_boxes "$pc")" -eq 0 ] || lan_fail "$pc, not in Sales, shows a System Message"
    [ "$(runs "$pc" 'msgbox|')" -eq 0 ] || lan_fail "$pc carried out the message box for Sales"
done
if [ "$(runs pc-c 'msgbox|')" -ne 1 ] || [ "$(runs pc-admin 'msgbox|')" -ne 1 ]; then
    lan_fail "the Sales PCs did not carry the message box out once each"
fi
[ "$(from_admin | paste -sd,)" = "$want,$want2" ] || lan_fail "the console broadcast otherwise: $(from_admin)"
# pc-c's box goes again (Return presses its OK); the administrator's waits behind the modal console.
for id in $(lan_x pc-c xdotool search --onlyvisible --name '^System Message$'); do
    lan_x pc-c xdotool windowfocus --sync "$id" key Return
    lan_gui_wait_gone pc-c "$id" 5 || lan_fail "Return did not close the System Message on pc-c"
done
admin_boxes=$(system_boxes pc-admin)
lan_x pc-admin xdotool windowfocus --sync "$console"

# ---- 4. this PC left out of its own command ---------------------------------------------------------
# Enable control message on this PC (Alt+E) cleared; the same kind of box to Sales again.
press alt+e alt+d
keys ctrl+a
type_text "Sales only"
press alt+g
type_text Sal
keys Return
press alt+s
answer alt+y console-17-left-out-question
want3=$(lan_hex "ctg|ooxooooooooooooo|msgbox|0Sales only")
lan_wait_captured "$capture" "$(lan_pc_ip pc-admin)" "$want3" 10 || lan_fail "the third command was not broadcast: $(from_admin)"
lan_wait_window pc-c '^System Message$' 10 "${pid[pc-c]}" >/dev/null || lan_fail "pc-c showed no System Message"
fence_all
lan_gui_shot pc-admin console-18-left-out
[ "$(runs pc-admin 'msgbox|')" -eq 1 ] || lan_fail "the administrator's PC obeyed its own command"
[ "$(system_boxes pc-admin)" -eq "$admin_boxes" ] || lan_fail "the administrator's PC shows its own message box"
[ "$(runs pc-c 'msgbox|')" -eq 2 ] || lan_fail "pc-c did not carry out the second box"
# The next control datagram is obeyed again.
lan_send pc-watch "ctu|$admin|shella|/bin/sh -c \"hostname > $drop/next-\$(hostname)\""
deadline=$((SECONDS + 10))
until [ -s "$drop/next-pc-admin" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
[ -s "$drop/next-pc-admin" ] || lan_fail "the administrator's PC ignored the next control datagram too"

# ---- 5. the console closes; nothing else went out ---------------------------------------------------
lan_press pc-admin "$console" Escape
lan_gui_wait_gone pc-admin "$console" 5 || lan_fail "Escape did not close the console"
fence_all
[ "$(from_admin | paste -sd,)" = "$want,$want2,$want3" ] || lan_fail "the console broadcast otherwise: $(from_admin)"
for pc in pc-admin pc-b pc-c pc-d; do lan_alive "${pid[$pc]}" || lan_fail "the program on $pc ended"; done
lan_say "the console opened with its password and sent exactly the confirmed commands"
