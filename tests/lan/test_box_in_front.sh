#!/usr/bin/env bash
# A message box comes up in front of the program's topmost main window and takes the keys, on a desktop
# with a window manager and a notification area. A message popping up brings the administrator's main
# window up on top of every other window; Send on an empty editor then asks its notice over it. The box
# must be mapped, above the main window in the window manager's stacking order and active, must not be
# answered by Enter (only a button answers), and once answered the main window takes the keys again.
# Screenshots of every step go to the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
lan_init "$@"
lan_adm_require

admin=tdlan-bx-ada
lan_grp_table "All Users"
lan_usr_rec 1 "$admin" mode=a notify=p wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-peer

# check_box_in_front BOX LABEL: the box is in front of the main window and lies over it.
check_box_in_front() {
    local box=$1 label=$2
    lan_wm_box_in_front pc-admin "$box" "$main" "$label"
    [ "$(lan_wm_box_icon pc-admin "$box")" = information ] || lan_fail "$label: the box shows no notice picture"
    local -a b m
    read -ra b <<<"$(lan_gui_geometry pc-admin "$box")"
    read -ra m <<<"$(lan_gui_geometry pc-admin "$main")"
    if ! { [ "${b[0]}" -ge "${m[0]}" ] && [ $((b[0] + b[2])) -le $((m[0] + m[2])) ] &&
        [ "${b[1]}" -ge "${m[1]}" ] && [ $((b[1] + b[3])) -le $((m[1] + m[3])) ]; }; then
        lan_fail "$label: the box (${b[*]}) does not lie over the main window (${m[*]})"
    fi
}

# ---- a message pops up: the main window comes up on top -------------------------------------------
lan_adm_up pc-admin "$admin" pc-peer bx-1.rtf
adm=$LAN_ADM main=$LAN_MAIN
lan_gui_shot pc-admin box-1-popped-up

# ---- Send on an empty editor: the notice comes in front ---------------------------------------------
lan_press pc-admin "$main" alt+s
box=$(lan_wm_box pc-admin "$adm" 10) || {
    lan_gui_shot pc-admin box-2-no-box
    lan_fail "Send on an empty editor brought up no box"
}
check_box_in_front "$box" box-2-empty-notice

# Enter goes to the box's focus holder, not to a button; Alt+O presses OK.
lan_x pc-admin xdotool key --clearmodifiers Return
sleep 0.5
lan_gui_viewable pc-admin "$box" || lan_fail "Enter answered the box"
lan_x pc-admin xdotool key --clearmodifiers alt+o
lan_gui_wait_gone pc-admin "$box" 5 || lan_fail "Alt+O did not close the box"
lan_wm_wait_active pc-admin "$main" 5 || lan_fail "the main window did not become active again ($(lan_wm_active pc-admin))"

# The main window takes keys again: typed text makes Send open the send dialog, which Escape leaves.
lan_x pc-admin xdotool type --clearmodifiers --delay 15 -- "Coffee in the kitchen"
lan_x pc-admin xdotool key --clearmodifiers alt+s
dialog=$(lan_wait_window pc-admin '^Send Message$' 10 "$adm") || {
    lan_gui_shot pc-admin box-3-no-dialog
    lan_fail "the main window did not take the keys after the box closed"
}
lan_gui_shot pc-admin box-3-send-dialog
lan_press pc-admin "$dialog" Escape
lan_gui_wait_gone pc-admin "$dialog" 5 || lan_fail "Escape did not close the send dialog"

# ---- a second box, answered with the mouse ----------------------------------------------------------
# Clear All Text, then Send: the same notice, again in front; a click on OK answers it.
lan_wm_wait_active pc-admin "$main" 5 || lan_fail "the main window is not active after the send dialog ($(lan_wm_active pc-admin))"
lan_adm_menu pc-admin "$adm" e a
lan_x pc-admin xdotool key --clearmodifiers alt+s
box=$(lan_wm_box pc-admin "$adm" 10) || lan_fail "the second Send on an empty editor brought up no box"
check_box_in_front "$box" box-4-second-notice
read -ra geo <<<"$(lan_gui_geometry pc-admin "$box")"
# OK is the box's only button: 870 x 345 twips at (2520, 990) of a 3435-twip-wide box.
scale=$(awk -v w="${geo[2]}" 'BEGIN { printf "%.4f", 3435 / w }')
lan_x pc-admin xdotool mousemove --window "$box" "$(awk -v s="$scale" 'BEGIN { printf "%d", (2520 + 435) / s }')" \
    "$(awk -v s="$scale" -v h="${geo[3]}" 'BEGIN { printf "%d", h - (1380 - 990 - 172) / s }')" click 1
lan_gui_wait_gone pc-admin "$box" 5 || {
    lan_gui_shot pc-admin box-5-click-failed
    lan_fail "a click on OK did not close the box"
}
lan_wm_wait_active pc-admin "$main" 5 || lan_fail "the main window did not become active after the click ($(lan_wm_active pc-admin))"
lan_gui_shot pc-admin box-5-answered

lan_alive "$adm" || lan_fail "the administrator's program ended"
lan_say "message boxes came up in front of the topmost main window and answered only to a button"
