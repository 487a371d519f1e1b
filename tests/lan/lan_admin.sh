# shellcheck shell=bash
# The administrator's windows on a desktop with a window manager (lan_gui_wm) and a notification area
# (lan_gui_tray): bringing the main window up, writing a message and picking its receiver in the send
# dialog, finding the program's message boxes in the window manager's stacking order, and what the
# sends left in the shared folder and on the wire. Source after lanlib.sh (it sources lan_msg.sh and
# lan_gui.sh). Window ids are decimal, as xdotool prints them.
#
#   lan_adm_require                         lan_gui_require, and skips the test when xprop or convert
#                                           is missing
#   lan_adm_screen NAME                     a screen for the PC with a window manager and a
#                                           notification area
#   lan_adm_background NAME LOG CODE ARG... runs python CODE with ARGs as root in the PC, in the
#                                           background (standard error to LOG); sets LAN_PID
#   lan_adm_files                           the message files the programs wrote (14 digits .rtf)
#   lan_adm_text FILE                       the text of a message file (rtfcat)
#   lan_adm_payloads CAPTURE SOURCE         how many datagrams with a payload came from SOURCE
#   lan_wm_stacking NAME                    the managed windows of the PC's screen, bottom to top
#   lan_wm_above NAME WINDOW OTHER          true when WINDOW is stacked above OTHER
#   lan_wm_active NAME                      the active window ("none" when there is none)
#   lan_wm_wait_active NAME WINDOW SECONDS  waits until WINDOW is the active window
#   lan_wm_box NAME PID SECONDS             the id of the message box ("Tidings") that process PID
#                                           shows, waiting up to SECONDS for the window manager to
#                                           manage one; 1 when none comes
#   lan_wm_box_in_front NAME BOX WINDOW LABEL
#                                           fails the test unless BOX is active, on the screen and
#                                           stacked above WINDOW; takes the screenshot LABEL
#   lan_wm_box_icon NAME BOX                the picture the box shows: "warning" (yellow; errors),
#                                           "information" (blue; notices) or "none"
#   lan_adm_up NAME LOGIN FROM FILE         the PC gets a desktop (lan_adm_screen), Tidings starts on
#                                           it and a message FILE from PC FROM pops its main window up
#                                           (lan_adm_popup); sets LAN_ADM (the program's PID),
#                                           LAN_ADM_LOG and LAN_MAIN
#   lan_adm_popup NAME FROM LOGIN LOG FILE  sends LOGIN a message FILE from PC FROM, with notify "p"
#                                           in the profile it pops the main window up on top; sets
#                                           LAN_MAIN to the main window's id
#   lan_adm_menu NAME PID KEY ITEM          in LAN_MAIN: Alt+KEY opens a menu, ITEM (a key) picks
#                                           an entry of it
#   lan_adm_new NAME PID                    File > New Message in LAN_MAIN
#   lan_adm_send_dialog NAME PID            Send in LAN_MAIN; sets LAN_DIALOG to the send dialog
#   lan_adm_pick_user NAME LOGIN            in LAN_DIALOG: the Login option, LOGIN typed into the find
#                                           box (which selects the first login starting with it), Enter
#   lan_adm_keys NAME KEY...                presses the keys in whatever window has the keyboard
#   lan_adm_press NAME KEY...               the same, with a moment after each key: Alt+letter presses
#                                           a button or an option, which acts a moment later
#   lan_adm_type NAME TEXT                  types TEXT into whatever window has the keyboard
#   lan_adm_answer NAME PID KEY LABEL       the program's message box that came up is shown (screenshot
#                                           LABEL) and answered with KEY (alt+y, alt+n, alt+o)
#   lan_adm_password NAME PID               Ctrl+Alt+S in LAN_MAIN opens the "System Password" dialog;
#                                           sets LAN_DIALOG
#   lan_adm_console NAME PID PASSWORD       lan_adm_password, PASSWORD typed, Enter: the console opens;
#                                           sets LAN_CONSOLE

source "$LAN_LIB_DIR/lan_msg.sh"
source "$LAN_LIB_DIR/lan_gui.sh"

# shellcheck disable=SC2034 # set for the tests
LAN_ADM="" LAN_ADM_LOG=""
LAN_MAIN=""
LAN_DIALOG=""
LAN_CONSOLE=""

lan_adm_require() {
    lan_gui_require
    local tool
    for tool in xprop convert; do
        command -v "$tool" >/dev/null || lan_skip "$tool is not installed"
    done
}

lan_adm_screen() {
    lan_xvfb "$1"
    lan_gui_wm "$1"
    lan_gui_tray "$1"
}

lan_adm_background() {
    local name=$1 log=$2 code=$3
    shift 3
    _lan_in_argv "$name"
    "${LAN_ARGV[@]}" "$LAN_PY" -c "$code" "$@" 2>>"$log" &
    LAN_PID=$!
    LAN_PIDS+=("$LAN_PID")
}

lan_adm_files() {
    find "$(lan_shared)/Messages" -maxdepth 1 -regextype posix-extended -regex '.*/[0-9]{14}\.rtf' -printf '%f\n' |
        sort
}

lan_adm_text() {
    local rtfcat
    rtfcat=$(dirname "$(dirname "$TIDINGS_BIN")")/tools/rtfcat/rtfcat
    [ -x "$rtfcat" ] || lan_fail "rtfcat is not built ($rtfcat)"
    [ -d "$LAN_DIR/run/rtfcat" ] || mkdir -m 700 "$LAN_DIR/run/rtfcat"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$LAN_DIR/run/rtfcat "$rtfcat" "$1"
}

lan_adm_payloads() { awk -F'\t' -v src="$2" '$1 == src && $4 > 0 { n++ } END { print n + 0 }' "$1"; }

lan_wm_stacking() {
    local id
    for id in $(lan_x "$1" xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*'); do
        echo $((id))
    done
}

lan_wm_above() {
    lan_wm_stacking "$1" |
        awk -v w="$2" -v o="$3" '$1 == w { wi = NR } $1 == o { oi = NR } END { exit !(wi && oi && wi > oi) }'
}

lan_wm_active() { lan_x "$1" xdotool getactivewindow 2>/dev/null || echo none; }

lan_wm_wait_active() {
    local deadline=$((SECONDS + $3))
    until [ "$(lan_wm_active "$1")" = "$2" ]; do
        [ $SECONDS -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

lan_wm_box() {
    local id deadline=$((SECONDS + $3))
    while :; do
        id=$(lan_x "$1" xdotool search --onlyvisible --all --pid "$2" --name '^Tidings$' 2>/dev/null |
            grep -Fx -f <(lan_wm_stacking "$1") | head -n 1) || true
        [ -z "$id" ] || {
            echo "$id"
            return 0
        }
        [ $SECONDS -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

lan_wm_box_in_front() {
    local name=$1 box=$2 window=$3 label=$4
    # The window manager's answer to the box's requests (raise, activate) takes a moment.
    lan_wm_wait_active "$name" "$box" 5 || {
        lan_gui_shot "$name" "$label-failed"
        lan_fail "$label: the box $box is not the active window ($(lan_wm_active "$name")); stacking:" \
            "$(lan_wm_stacking "$name" | paste -sd' ')"
    }
    lan_gui_shot "$name" "$label"
    [ "$(lan_gui_state "$name" "$box")" = IsViewable ] || lan_fail "$label: the box is not on the screen"
    lan_wm_above "$name" "$box" "$window" ||
        lan_fail "$label: the box $box is below the window $window: $(lan_wm_stacking "$name" | paste -sd' ')"
}

lan_wm_box_icon() {
    # The picture is 32 pixels square near the box's top left corner; the text beside it is black.
    lan_x "$1" import -window "$2" png:- | convert png:- -crop 60x60+0+0 +repage -depth 8 txt:- |
        sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk '$1 > 180 && $2 > 180 && $3 < 90 { y++ } $3 > 150 && $1 < 90 && $2 < 120 { b++ }
            END { print (y > 50 ? "warning" : b > 50 ? "information" : "none") }'
}

# shellcheck disable=SC2034 # LAN_ADM is set for the tests
lan_adm_up() {
    lan_adm_screen "$1"
    lan_start_tidings "$1"
    LAN_ADM=$LAN_PID
    LAN_ADM_LOG=$LAN_LOG
    lan_adm_popup "$1" "$3" "$2" "$LAN_ADM_LOG" "$4"
}

lan_adm_popup() {
    local name=$1 from=$2 login=$3 log=$4 file=$5
    lan_msg_rtf "$file" "A message for $login"
    lan_send "$from" "usr|$login|peter|$file"
    lan_wait_shown "$log" "$file" 10 || lan_fail "the message $file did not pop up on $name: $(tail -n 5 "$log")"
    # Making a shown window topmost may give it a new X window: the id is taken once it is on top.
    local deadline=$((SECONDS + 10)) id
    LAN_MAIN=""
    while [ -z "$LAN_MAIN" ]; do
        for id in $(lan_x "$name" xdotool search --onlyvisible --name '^Tidings Admin$' 2>/dev/null); do
            lan_x "$name" xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE && LAN_MAIN=$id
        done
        [ -n "$LAN_MAIN" ] || [ $SECONDS -lt "$deadline" ] || {
            lan_gui_shot "$name" "popup-not-on-top"
            lan_fail "no topmost main window came up on $name"
        }
        sleep 0.05
    done
    lan_wm_wait_active "$name" "$LAN_MAIN" 5 || lan_fail "the main window that popped up on $name is not active"
}

# The menu coming up shows that the window takes keys: until the program has finished activating it,
# typed characters reach no control and are lost.
lan_adm_menu() {
    local menu
    lan_press "$1" "$LAN_MAIN" "alt+$3"
    menu=$(lan_gui_wait_menu "$1" "$2" 10) || lan_fail "Alt+$3 opened no menu on $1"
    # A key typed in the moment the menu is mapped but has not taken the keyboard yet is lost (seen on a
    # busy machine): while the menu stays open, the key is typed again.
    local try
    for try in 1 2 3; do
        lan_x "$1" xdotool key "$4"
        lan_gui_wait_gone "$1" "$menu" 4 && return 0
    done
    lan_fail "the menu of Alt+$3 on $1 stayed open"
}

lan_adm_new() { lan_adm_menu "$1" "$2" f n; }

lan_adm_send_dialog() {
    lan_press "$1" "$LAN_MAIN" alt+s
    LAN_DIALOG=$(lan_wait_window "$1" '^Send Message$' 10 "$2") || lan_fail "Send did not open the send dialog on $1"
}

lan_adm_pick_user() {
    local -a geo
    read -ra geo <<<"$(lan_gui_geometry "$1" "$LAN_DIALOG")"
    # The dialog is 5055 twips wide; the Login option button is 1500 x 285 twips at (1680, 150).
    local x y
    x=$(awk -v w="${geo[2]}" 'BEGIN { printf "%d", (1680 + 750) * w / 5055 + 0.5 }')
    y=$(awk -v w="${geo[2]}" 'BEGIN { printf "%d", 292 * w / 5055 + 0.5 }')
    # The pointer leaves the spot first: a move to where it is already never reports as done.
    lan_x "$1" xdotool mousemove --window "$LAN_DIALOG" 1 1
    lan_gui_click "$1" "$LAN_DIALOG" "$x" "$y"
    lan_gui_type "$1" "$LAN_DIALOG" "$2"
    lan_press "$1" "$LAN_DIALOG" Return
}

lan_adm_keys() {
    local name=$1
    shift
    lan_x "$name" xdotool key --clearmodifiers "$@"
}

lan_adm_press() {
    local name=$1 k
    shift
    for k in "$@"; do
        lan_adm_keys "$name" "$k"
        sleep 0.4
    done
}

lan_adm_type() { lan_x "$1" xdotool type --clearmodifiers --delay 15 -- "$2"; }

lan_adm_answer() {
    local name=$1 pid=$2 key=$3 label=$4 box
    box=$(lan_wm_box "$name" "$pid" 10) || {
        lan_gui_shot "$name" "$label-no-box"
        lan_fail "$label: no message box came up on $name"
    }
    lan_wm_wait_active "$name" "$box" 5 || lan_fail "$label: the box did not take the keys"
    lan_gui_shot "$name" "$label"
    lan_adm_keys "$name" "$key"
    lan_gui_wait_gone "$name" "$box" 5 || lan_fail "$label: $key did not answer the box"
}

lan_adm_password() {
    lan_wm_wait_active "$1" "$LAN_MAIN" 10 || lan_fail "the main window on $1 is not active ($(lan_wm_active "$1"))"
    lan_press "$1" "$LAN_MAIN" ctrl+alt+s
    LAN_DIALOG=$(lan_wait_window "$1" '^System Password$' 10 "$2") || {
        lan_gui_shot "$1" no-password-dialog
        lan_fail "Ctrl+Alt+S did not open the password dialog on $1"
    }
    lan_wm_wait_active "$1" "$LAN_DIALOG" 5 || lan_fail "the password dialog on $1 did not take the keys"
}

# shellcheck disable=SC2034 # LAN_CONSOLE is set for the tests
lan_adm_console() {
    lan_adm_password "$1" "$2"
    lan_adm_type "$1" "$3"
    lan_adm_keys "$1" Return
    LAN_CONSOLE=$(lan_wait_window "$1" '^Tidings - System Configuration$' 15 "$2") || {
        lan_gui_shot "$1" console-did-not-open
        lan_fail "the console did not open on $1"
    }
    lan_gui_wait_gone "$1" "$LAN_DIALOG" 5 || lan_fail "the password dialog stayed on the screen of $1"
}
