#!/usr/bin/env bash
# The tray icon on a desktop with a window manager and a notification area, in Flash mode: messages
# that come while the window is in the tray mark the icon and count; a click on the icon brings the
# window up and clears the mark; the main window and the send dialog may be made larger, never smaller
# than their design. Screenshots of the marked icon, the main window and the send dialog (at the scale
# of TIDINGS_LAN_SCALE, 1 by default) go to the test's log folder.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"
lan_adm_require

scale=${TIDINGS_LAN_SCALE:-1}
admin=tdlan-dt-ada
lan_grp_table "All Users"
lan_usr_rec 1 "$admin" mode=a notify=f wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-peer
lan_adm_screen pc-admin
# trayer takes the notification area's selection a moment after its window is up; a program started
# before that sees no notification area.
sleep 1
lan_start_tidings pc-admin QT_SCALE_FACTOR="$scale"
adm=$LAN_PID log=$LAN_LOG

# ---- two messages while the window is in the tray -------------------------------------------------
for f in dt-1.rtf dt-2.rtf; do
    lan_msg_rtf "$f" "Lunch at one in the small meeting room"
    lan_send pc-peer "usr|$admin|peter|$f"
    lan_wait_listed "$log" "$f" 10 || lan_fail "$f was not listed: $(tail -n 5 "$log")"
done
lan_wait_log "$log" "Tidings has 2 unread messages" 10 || lan_fail "no unread mark: $(tail -n 5 "$log")"
lan_gui_shot pc-admin tray-1-marked

# The tray icon: the program's small window inside the notification area.
icon=""
tray=$(lan_x pc-admin xdotool search --classname trayer | head -n 1)
for id in $(lan_x pc-admin xdotool search --all --pid "$adm" 2>/dev/null); do
    read -ra g <<<"$(lan_gui_geometry pc-admin "$id")"
    if [ "${g[2]:-0}" -le 64 ] && [ "${g[3]:-0}" -le 64 ] && lan_gui_viewable pc-admin "$id"; then
        icon=$id
    fi
done
[ -n "$icon" ] || lan_fail "no tray icon of the program in the notification area ($tray)"

# ---- a click on the icon shows the window and clears the mark --------------------------------------
lan_x pc-admin xdotool mousemove --window "$icon" --sync 4 4 click 1
main=$(lan_wait_window pc-admin '^Tidings Admin$' 10 "$adm") || lan_fail "a click on the tray icon did not bring the window up"
lan_wait_log "$log" "Tidings has no unread messages" 10 || lan_fail "showing the window did not clear the mark"
sleep 0.5
lan_gui_shot pc-admin tray-3-shown

# ---- a larger window: the window manager may enlarge it, the design's size is the least --------------
read -ra g0 <<<"$(lan_gui_geometry pc-admin "$main")"
lan_x pc-admin xdotool windowsize --sync "$main" $((g0[2] + 240)) $((g0[3] + 160)) || true
sleep 0.5
read -ra g1 <<<"$(lan_gui_geometry pc-admin "$main")"
[ "${g1[2]}" -gt "${g0[2]}" ] && [ "${g1[3]}" -gt "${g0[3]}" ] ||
    lan_fail "the main window could not be enlarged (${g0[*]} -> ${g1[*]})"
lan_gui_shot pc-admin tray-3-larger
lan_x pc-admin xdotool windowsize --sync "$main" 100 100 || true
sleep 0.5
read -ra g2 <<<"$(lan_gui_geometry pc-admin "$main")"
[ "${g2[2]}" -eq "${g0[2]}" ] && [ "${g2[3]}" -eq "${g0[3]}" ] ||
    lan_fail "the main window became smaller than its design size (${g0[*]} -> ${g2[*]})"

# ---- the keyboard: the editor, Ctrl+Enter opens the send dialog ------------------------------------
lan_wm_wait_active pc-admin "$main" 5 || lan_fail "the main window is not active after Show"
lan_x pc-admin xdotool type --clearmodifiers --delay 15 -- "Coffee in the kitchen"
lan_x pc-admin xdotool key --clearmodifiers ctrl+b
lan_x pc-admin xdotool type --clearmodifiers --delay 15 -- " now"
lan_gui_shot pc-admin tray-4-typed
lan_x pc-admin xdotool key --clearmodifiers ctrl+Return
dialog=$(lan_wait_window pc-admin '^Send Message$' 10 "$adm") || {
    lan_gui_shot pc-admin tray-5-no-dialog
    lan_fail "Ctrl+Enter did not open the send dialog"
}
sleep 0.5
lan_gui_shot pc-admin tray-5-send-dialog
# The send dialog may be made larger too.
read -ra d0 <<<"$(lan_gui_geometry pc-admin "$dialog")"
lan_x pc-admin xdotool windowsize --sync "$dialog" $((d0[2] + 160)) $((d0[3] + 120)) || true
sleep 0.5
read -ra d1 <<<"$(lan_gui_geometry pc-admin "$dialog")"
[ "${d1[2]}" -gt "${d0[2]}" ] && [ "${d1[3]}" -gt "${d0[3]}" ] ||
    lan_fail "the send dialog could not be enlarged (${d0[*]} -> ${d1[*]})"
lan_gui_shot pc-admin tray-6-send-dialog-larger
lan_press pc-admin "$dialog" Escape
lan_gui_wait_gone pc-admin "$dialog" 5 || lan_fail "Escape did not close the send dialog"

# ---- a message while the window is in use: no mark --------------------------------------------------
lan_wm_wait_active pc-admin "$main" 5 || lan_fail "the main window is not active after the send dialog"
marks=$(lan_log_count "$log" "Tidings has 1 unread message")
lan_msg_rtf dt-3.rtf "Read at once"
lan_send pc-peer "usr|$admin|peter|dt-3.rtf"
lan_wait_listed "$log" dt-3.rtf 10 || lan_fail "dt-3.rtf was not listed"
sleep 0.3
[ "$(lan_log_count "$log" "Tidings has 1 unread message")" -eq "$marks" ] ||
    lan_fail "a message read in the active window marked the tray icon"

lan_alive "$adm" || lan_fail "the program ended"
lan_say "the tray icon was marked for unread messages, its menu showed the window and cleared the mark"
