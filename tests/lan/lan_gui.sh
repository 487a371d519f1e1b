# shellcheck shell=bash
# Working a PC's windows the way a user does, with the keyboard and the mouse (xdotool against the
# PC's screen from lan_xvfb). Source after lanlib.sh.
#
#   lan_gui_require                       skips the test when xdotool, xwininfo or import is missing
#   lan_gui_type NAME WINDOW TEXT         focuses the window and types TEXT
#   lan_gui_click NAME WINDOW X Y         a left click at X,Y inside the window
#   lan_gui_geometry NAME WINDOW          "X Y WIDTH HEIGHT" of the window on the screen
#   lan_gui_viewable NAME WINDOW          true while the window is on the screen
#   lan_gui_wait_gone NAME WINDOW SECONDS waits until the window has left the screen
#   lan_gui_wait_menu NAME PID SECONDS    the id of the pop-up menu that process PID shows, waiting
#                                         up to SECONDS for one to open
#   lan_gui_shot NAME LABEL               a screenshot into the test's log folder (LABEL.png); also
#                                         copied to $LAN_SHOTS when that names a folder
#   lan_gui_wm NAME                       starts a window manager (openbox) on the PC's screen
#   lan_gui_tray NAME                     starts a notification area (trayer) on the PC's screen
#   lan_gui_state NAME WINDOW             the window's map state: IsViewable, IsUnMapped, ...
#
# Without a window manager nothing gives a window the focus when it is clicked; the helpers that type
# focus the window themselves first (as lan_press does).

lan_gui_require() {
    local tool
    for tool in xdotool xwininfo import; do
        command -v "$tool" >/dev/null || lan_skip "$tool is not installed"
    done
}

lan_gui_type() {
    lan_x "$1" xdotool windowfocus --sync "$2" type --clearmodifiers --delay 15 -- "$3"
}

lan_gui_click() {
    lan_x "$1" xdotool windowfocus --sync "$2" mousemove --window "$2" --sync "$3" "$4" click 1
}

lan_gui_geometry() {
    lan_x "$1" xdotool getwindowgeometry --shell "$2" |
        awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}

lan_gui_viewable() {
    lan_x "$1" xwininfo -id "$2" 2>/dev/null | grep -q 'Map State: IsViewable'
}

lan_gui_wait_gone() {
    local deadline=$((SECONDS + $3))
    while lan_gui_viewable "$1" "$2"; do
        [ $SECONDS -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

lan_gui_wait_menu() {
    local deadline=$((SECONDS + $3)) id
    while :; do
        # Pop-up menus are the windows that no window manager would place (override-redirect).
        for id in $(lan_x "$1" xdotool search --onlyvisible --pid "$2" 2>/dev/null); do
            if lan_x "$1" xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
                echo "$id"
                return 0
            fi
        done
        [ $SECONDS -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

lan_gui_shot() {
    local file=$LAN_DIR/logs/$2.png
    lan_screenshot "$1" "$file" || lan_fail "no screenshot of $1"
    if [ -n "${LAN_SHOTS:-}" ]; then
        mkdir -p "$LAN_SHOTS"
        cp "$file" "$LAN_SHOTS/"
    fi
    lan_say "screenshot $file"
}

lan_gui_wm() {
    command -v openbox >/dev/null || lan_skip "openbox is not installed"
    lan_x "$1" openbox --sm-disable >"$LAN_DIR/logs/openbox-$1.log" 2>&1 &
    LAN_PIDS+=("$!")
    local deadline=$((SECONDS + 10))
    # The window manager is ready once it has claimed the screen.
    until lan_x "$1" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        [ $SECONDS -lt "$deadline" ] || lan_fail "openbox did not start on $1"
        sleep 0.05
    done
}

lan_gui_tray() {
    command -v trayer >/dev/null || lan_skip "trayer is not installed"
    lan_x "$1" trayer --edge top --align right --widthtype pixel --width 120 --height 28 \
        >"$LAN_DIR/logs/trayer-$1.log" 2>&1 &
    LAN_PIDS+=("$!")
    local deadline=$((SECONDS + 10))
    until lan_x "$1" xprop -root 2>/dev/null | grep -q . &&
        lan_x "$1" xdotool search --classname trayer >/dev/null 2>&1; do
        [ $SECONDS -lt "$deadline" ] || lan_fail "trayer did not start on $1"
        sleep 0.05
    done
}

lan_gui_state() {
    lan_x "$1" xwininfo -id "$2" 2>/dev/null | awk -F': *' '/Map State/ { print $2 }'
}
