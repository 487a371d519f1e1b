#!/usr/bin/env bash
# The user's own defaults on an administrator's PC, as the user sets them: "&User Defaults" (Alt+U) in
# the main window opens the dialog over it with the profile's defaults and the sound files beside the
# program; Escape stores nothing; keys and a click on a swatch change size, bold, colour, sound and send
# type, and OK writes exactly fields 9-14 of the user's own record: every other byte of the profile file
# stays. The main window's size box shows the new size once the dialog is gone. Screenshots of every step
# go to the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-ud-ada
lan_grp_table "All Users"
lan_usr_rec 1 tdlan-ud-bob wav=None bold=t
lan_usr_rec 2 "$admin" mode=a notify=p wav=None font=10 color=0 bold=f italic=f snd=g
lan_usr_rec 3 tdlan-ud-cy wav=chimes.wav snd=u
lan_add_pc pc-admin "$admin"
lan_add_pc pc-peer
for sound in chimes.wav Alert.WAV; do : >"$(lan_pc_dir pc-admin)/$sound"; done
usr=$(lan_shared)/TidingsUsr.dat
cp "$usr" "$LAN_DIR/usr-before.dat"

lan_adm_up pc-admin "$admin" pc-peer ud-1.rtf
adm=$LAN_ADM main=$LAN_MAIN

keys() { lan_x pc-admin xdotool key --clearmodifiers "$@"; }
# open_dialog: Alt+U in the main window brings the dialog up, taking the keys.
open_dialog() {
    lan_wm_wait_active pc-admin "$main" 10 || lan_fail "the main window is not active ($(lan_wm_active pc-admin))"
    lan_press pc-admin "$main" alt+u
    dialog=$(lan_wait_window pc-admin '^User Defaults$' 10 "$adm") || {
        lan_gui_shot pc-admin defaults-no-dialog
        lan_fail "Alt+U did not open the user defaults dialog: $(tail -n 5 "$LAN_ADM_LOG")"
    }
    lan_wm_wait_active pc-admin "$dialog" 5 || lan_fail "the dialog did not take the keys"
}

# ---- Escape: nothing is stored -------------------------------------------------------------------------
open_dialog
lan_gui_shot pc-admin defaults-1-dialog
# The dialog lies over the main window.
read -ra d <<<"$(lan_gui_geometry pc-admin "$dialog")"
read -ra m <<<"$(lan_gui_geometry pc-admin "$main")"
[ "${d[0]}" -ge "${m[0]}" ] && [ $((d[0] + d[2])) -le $((m[0] + m[2])) ] ||
    lan_fail "the dialog (${d[*]}) is not centred over the main window (${m[*]})"
keys ctrl+a
lan_x pc-admin xdotool type --clearmodifiers -- 24
keys Escape
lan_gui_wait_gone pc-admin "$dialog" 5 || lan_fail "Escape did not close the dialog"
cmp -s "$usr" "$LAN_DIR/usr-before.dat" || lan_fail "Escape changed the profile file"

# ---- OK: the choices go into the user's record ---------------------------------------------------------
open_dialog
# The focus starts in the size box; then bold, italic, the sound list and the send type follow.
keys ctrl+a
lan_x pc-admin xdotool type --clearmodifiers -- 18
keys Tab space Tab Tab c Tab Right
# Swatch 6 (blue) lies at (1200 + 6 x 420 + 157, 840 + 142) twips of the 4800 twips wide dialog.
read -ra d <<<"$(lan_gui_geometry pc-admin "$dialog")"
x=$(awk -v w="${d[2]}" 'BEGIN { printf "%d", 3877 * w / 4800 + 0.5 }')
y=$(awk -v w="${d[2]}" 'BEGIN { printf "%d", 982 * w / 4800 + 0.5 }')
lan_gui_click pc-admin "$dialog" "$x" "$y"
sleep 0.3
lan_gui_shot pc-admin defaults-2-changed
keys alt+o
lan_gui_wait_gone pc-admin "$dialog" 5 || lan_fail "Alt+O did not close the dialog"

# Only record 2, fields 9-14, changed: the expected file is the old one with that record rewritten.
cp "$usr" "$LAN_DIR/usr-after.dat"
cp "$LAN_DIR/usr-before.dat" "$usr"
lan_usr_rec 2 "$admin" mode=a notify=p wav=chimes.wav font=18 color=12582912 bold=t italic=f snd=u
cmp "$usr" "$LAN_DIR/usr-after.dat" >&2 || lan_fail "the profile file is not as expected:
$(od -c "$LAN_DIR/usr-after.dat" | sed -n 10,20p)"
cp "$LAN_DIR/usr-after.dat" "$usr"

# The main window, active again, shows the new size in its size box.
lan_wm_wait_active pc-admin "$main" 10 || lan_fail "the main window did not become active again"
sleep 0.5
lan_gui_shot pc-admin defaults-3-main-window
lan_alive "$adm" || lan_fail "the program ended"
lan_say "user defaults stored"
