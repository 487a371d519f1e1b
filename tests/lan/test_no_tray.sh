#!/usr/bin/env bash
# A desktop without a notification area (a window manager, no tray): the client starts minimised on
# the taskbar, not as an open empty window, whether the user is a client or an administrator; a second
# start tells the user where the running copy is (not a tray icon that is not there) and then brings
# its window up.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_gui.sh"
lan_init "$@"
lan_gui_require

lan_add_pc pc-desk tdlan-bert
lan_add_pc pc-boss tdlan-carl
lan_usr_rec 1 tdlan-carl mode=a
for pc in pc-desk pc-boss; do
    lan_xvfb "$pc"
    lan_gui_wm "$pc"
done

# The state a window manager gives the window: Normal, Iconic or Withdrawn (no WM_STATE).
wm_state() {
    lan_x "$1" xprop -id "$2" WM_STATE 2>/dev/null | awk -F': *' '/window state/ { print $2 }'
}

for round in 1 2 3; do
    for pc in pc-desk pc-boss; do
        lan_start_tidings "$pc"
        pid=$LAN_PID
        if [ "$pc" = pc-desk ]; then desk_pid=$pid; fi
        title='^Tidings (Client|Admin)$'
        win=""
        deadline=$((SECONDS + 10))
        while [ -z "$win" ] && [ $SECONDS -lt $deadline ]; do
            win=$(lan_x "$pc" xdotool search --all --pid "$pid" --name "$title" 2>/dev/null | head -n 1) || true
            sleep 0.1
        done
        [ -n "$win" ] || lan_fail "no main window on $pc"
        # Give activation and focus events their time: the window must not come up by itself.
        sleep 2
        state=$(wm_state "$pc" "$win")
        [ "$state" = "Iconic" ] || {
            lan_gui_shot "$pc" "no-tray-$pc-$round"
            lan_fail "round $round: the window on $pc is '$state' after start-up, not minimised"
        }
        if [ "$round" -lt 3 ]; then
            lan_stop "$pid"
        fi
    done
done
lan_gui_shot pc-desk no-tray-resident

# A second copy: its notice must not send the user to a tray icon, and the running window comes up.
lan_spawn pc-desk
second=$LAN_PID second_log=$LAN_LOG
box=$(lan_wait_window pc-desk '^Tidings$' 15 "$second") || lan_fail "the second copy showed no notice"
lan_gui_shot pc-desk no-tray-second-copy
grep -q 'already loaded' "$second_log" || lan_fail "the notice was not logged: $(cat "$second_log")"
grep -qi 'system tray' "$second_log" && lan_fail "the notice points to a tray that is not there: $(cat "$second_log")"
lan_press pc-desk "$box" Return
lan_wait_exit "$second" 5 || lan_fail "the second copy still runs after its notice was answered"
first=$(lan_x pc-desk xdotool search --all --pid "$desk_pid" --name '^Tidings Client$' | head -n 1) ||
    lan_fail "the running copy's window is gone"
deadline=$((SECONDS + 5))
until [ "$(wm_state pc-desk "$first")" = "Normal" ]; do
    [ $SECONDS -lt $deadline ] || lan_fail "the running copy's window did not come up"
    sleep 0.1
done
lan_gui_shot pc-desk no-tray-shown
lan_say "minimised on start without a tray; the second copy's notice fits the desktop"
