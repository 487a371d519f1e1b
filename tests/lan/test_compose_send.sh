#!/usr/bin/env bash
# The administrator writes messages in the real program and sends them through its windows, with keys
# and clicks as a user would: one to a single user picked in the send dialog's find box, one to a
# group; pressing Send again on a message already sent only brings up a notice. The PCs that were
# chosen list and show the message, the others do not; the message file in the shared folder is hidden,
# signed with a "From:" line, and opens in an ordinary word processor.
# Screenshots of every step go to the test's log folder (and to $LAN_SHOTS if set).
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
source "$(dirname "$0")/lan_gui.sh"
lan_init "$@"
lan_gui_require

rtfcat=$(dirname "$(dirname "$TIDINGS_BIN")")/tools/rtfcat/rtfcat
[ -x "$rtfcat" ] || lan_fail "rtfcat is not built ($rtfcat)"
mkdir -m 700 "$LAN_DIR/run/rtfcat"
text_of() { QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$LAN_DIR/run/rtfcat "$rtfcat" "$1"; }

admin=tdlan-cs-ada bob=tdlan-cs-bob cy=tdlan-cs-cy
lan_grp_table "All Users" "Front Desk" "Sales"
# Every message a client lists comes on its screen, the test's fences included.
lan_set_ini "$(lan_shared)/TidingsSys.ini" Messages ShowRecent True
lan_usr_rec 1 "$admin" mode=a groups=xooooooooooooooo wav=None
lan_usr_rec 2 "$bob" groups=xxoooooooooooooo wav=None
lan_usr_rec 3 "$cy" groups=xoxooooooooooooo wav=None
lan_add_pc pc-admin "$admin"
lan_add_pc pc-b "$bob"
lan_add_pc pc-c "$cy"
lan_add_pc pc-watch
lan_xvfb pc-admin
capture=$LAN_DIR/watch.tsv
lan_capture pc-watch "$LAN_PORT" "$capture"

lan_start_tidings pc-admin
adm=$LAN_PID
lan_start_tidings pc-b
b_log=$LAN_LOG
lan_start_tidings pc-c
c_log=$LAN_LOG
msgs=$(lan_shared)/Messages

main=$(lan_wait_window pc-admin '^Tidings Admin$' 10 "$adm") || lan_fail "no administrator window"

# sent_files: the message files the program wrote (the test's own files are named otherwise).
sent_files() { find "$msgs" -maxdepth 1 -regextype posix-extended -regex '.*/[0-9]{14}\.rtf' -printf '%f\n' | sort; }

# from_admin: the datagrams the administrator's program broadcast (the test's fences left out).
from_admin() {
    awk -F'\t' -v src="$(lan_pc_ip pc-admin)" -v fence="$(lan_hex '|fence|')" \
        '$1 == src && index($5, fence) == 0 { n++ } END { print n + 0 }' "$capture"
}

# new_message: File > New Message, which empties the editor and puts the caret in it. The menu shows
# that the window is taking keys: until the program has finished activating the window, typed
# characters reach no control and are lost.
new_message() {
    local menu
    lan_press pc-admin "$main" alt+f
    menu=$(lan_gui_wait_menu pc-admin "$adm" 10) || lan_fail "Alt+F opened no File menu"
    lan_x pc-admin xdotool key n
    lan_gui_wait_gone pc-admin "$menu" 10 || lan_fail "the File menu stayed open"
}

# send_dialog: presses Send in the main window and waits for the send dialog.
send_dialog() {
    lan_press pc-admin "$main" alt+s
    dialog=$(lan_wait_window pc-admin '^Send Message$' 10 "$adm") || lan_fail "Send did not open the send dialog"
}

# twips_per_px WINDOW TWIPS_WIDE: the window's scale, from its width and the width it has in twips.
twips_per_px() {
    local -a geo
    read -ra geo <<<"$(lan_gui_geometry pc-admin "$1")"
    awk -v w="${geo[2]}" -v t="$2" 'BEGIN { printf "%.4f", t / w }'
}
# px SCALE TWIPS: TWIPS in pixels at that scale.
px() { awk -v s="$1" -v t="$2" 'BEGIN { printf "%d", t / s + 0.5 }'; }

# pick OPTION TEXT SHOT: in the send dialog, clicks option button OPTION (0 groups, 1 users), types
# TEXT into the find box (which selects the first item starting with it), confirms with Enter, takes
# the screenshot SHOT and presses the dialog's Send. Sets $file to the message file written.
pick() {
    local option=$1 typed=$2 shot=$3 before scale
    before=$(sent_files)
    # The dialog is 5055 twips wide; option button N is 1500 x 285 twips at (120 + 1560 N, 150).
    scale=$(twips_per_px "$dialog" 5055)
    lan_gui_click pc-admin "$dialog" "$(px "$scale" $((120 + 1560 * option + 750)))" "$(px "$scale" 292)"
    lan_gui_type pc-admin "$dialog" "$typed"
    lan_press pc-admin "$dialog" Return
    lan_gui_shot pc-admin "$shot"
    lan_press pc-admin "$dialog" alt+s
    lan_gui_wait_gone pc-admin "$dialog" 10 || lan_fail "the send dialog stayed open after Send"
    # A window manager gives the focus back to the main window when its dialog closes, and the main
    # window broadcasts once it is active again; this screen has none, so the test hands it back.
    lan_x pc-admin xdotool windowfocus --sync "$main"
    file=$(comm -13 <(echo "$before") <(sent_files))
    [ "$(printf '%s\n' "$file" | grep -c .)" -eq 1 ] || lan_fail "Send wrote not one new message file: '$file'"
    grep -qxF "$file" "$msgs/.hidden" || lan_fail "$file is not listed in Messages/.hidden: $(cat "$msgs/.hidden")"
    lan_say "the dialog wrote $file"
}

# click_send_button: clicks the envelope at the right end of the main window's tool bar. The window
# is 8520 twips wide and 6480 high below its menu bar; the tool bar spans 150..8370 twips across,
# 330..750 down, and holds 26-pixel buttons.
click_send_button() {
    local scale bar
    local -a geo
    scale=$(twips_per_px "$main" 8520)
    read -ra geo <<<"$(lan_gui_geometry pc-admin "$main")"
    bar=$((geo[3] - $(px "$scale" 6480)))
    lan_gui_click pc-admin "$main" $(($(px "$scale" 8370) - 13)) $((bar + $(px "$scale" 540)))
}

# ---- 1. a message to one user ----------------------------------------------------------------------
text1="Lunch for the Front Desk is in room 4 at noon"
new_message
lan_gui_type pc-admin "$main" "$text1"
send_dialog
pick 1 "$bob" compose-1-user-picked
file1=$file
lan_wait_captured "$capture" "$(lan_pc_ip pc-admin)" "$(lan_hex "usr|$bob|$admin|$file1")" 10 ||
    lan_fail "the administrator did not broadcast usr|$bob|$admin|$file1: $(cut -f1,5 "$capture")"
lan_wait_listed "$b_log" "$file1" 10 || lan_fail "pc-b did not list $file1: $(tail -n 5 "$b_log")"
grep -qxF "Tidings listed message $file1 from $admin" "$b_log" || lan_fail "pc-b listed another sender"
lan_wait_shown "$b_log" "$file1" 10 || lan_fail "pc-b did not show $file1"
lan_fence pc-admin "$cy" "$c_log"
[ "$(lan_listed "$c_log" "$file1")" -eq 0 ] || lan_fail "pc-c listed the message for $bob"
lan_gui_shot pc-admin compose-1-sent

# The file: the typed text, then the signature with the moment its name records.
body=$(text_of "$msgs/$file1") || lan_fail "rtfcat cannot read $file1"
grep -qF "$text1" <<<"$body" || lan_fail "$file1 lacks the typed text: $body"
stamp=${file1%.rtf}
hour=$((10#${stamp:8:2}))
when="$((10#${stamp:4:2}))/$((10#${stamp:6:2}))/${stamp:2:2} @ $(((hour + 11) % 12 + 1)):${stamp:10:2} $([ "$hour" -lt 12 ] && echo am || echo pm)"
[ "$(tail -n 1 <<<"$body")" = "From: $admin, $when" ] ||
    lan_fail "$file1 does not end with 'From: $admin, $when': $(tail -n 2 <<<"$body")"

# A word processor reads the same text. It runs on the watching PC, so that nothing it might leave
# behind outlives the test.
if command -v soffice >/dev/null; then
    office=$LAN_DIR/office
    mkdir -p "$office/home"
    lan_in pc-watch env HOME="$office/home" timeout 60 soffice -env:UserInstallation="file://$office/profile" \
        --headless --norestore --convert-to txt:Text --outdir "$office" "$msgs/$file1" \
        >"$LAN_DIR/logs/soffice.log" 2>&1 || lan_fail "soffice failed on $file1: $(cat "$LAN_DIR/logs/soffice.log")"
    office_txt=$office/${file1%.rtf}.txt
    [ -s "$office_txt" ] || lan_fail "soffice made no text of $file1: $(cat "$LAN_DIR/logs/soffice.log")"
    [ "$(tr -d '\r' <"$office_txt" | sed -e '1s/^\xef\xbb\xbf//' -e '/^$/d')" = "$(sed '/^$/d' <<<"$body")" ] ||
        lan_fail "soffice reads $file1 otherwise: $(cat -A "$office_txt")"
else
    lan_say "soffice is not installed: the message file is not opened in a word processor"
fi

# ---- 2. a new message to a group -------------------------------------------------------------------
new_message
text2="Sales meeting moved to Friday"
lan_gui_type pc-admin "$main" "$text2"
send_dialog
pick 0 Sales compose-2-group-picked
file2=$file
lan_wait_captured "$capture" "$(lan_pc_ip pc-admin)" "$(lan_hex "grp|ooxooooooooooooo|$admin|$file2")" 10 ||
    lan_fail "the administrator did not broadcast to group 3: $(cut -f1,5 "$capture")"
lan_wait_listed "$c_log" "$file2" 10 || lan_fail "pc-c did not list $file2: $(tail -n 5 "$c_log")"
lan_wait_shown "$c_log" "$file2" 10 || lan_fail "pc-c did not show $file2"
lan_fence pc-admin "$bob" "$b_log"
[ "$(lan_listed "$b_log" "$file2")" -eq 0 ] || lan_fail "pc-b (group 2) listed the message for group 3"
body=$(text_of "$msgs/$file2")
grep -qF "$text2" <<<"$body" || lan_fail "$file2 lacks the typed text: $body"
grep -qF "$text1" <<<"$body" && lan_fail "New Message did not clear the first text: $body"
[[ $(tail -n 1 <<<"$body") == "From: $admin, "* ]] || lan_fail "$file2 is not signed: $body"
lan_gui_shot pc-admin compose-2-sent

# ---- 3. Send on the message already sent -----------------------------------------------------------
before=$(sent_files)
datagrams=$(from_admin)
click_send_button
notice=$(lan_wait_window pc-admin '^Tidings$' 10 "$adm") || lan_fail "no notice for a message already sent"
lan_gui_shot pc-admin compose-3-already-sent
lan_gui_viewable pc-admin "$main" || lan_fail "the main window left the screen"
lan_x pc-admin xdotool search --onlyvisible --name '^Send Message$' >/dev/null && lan_fail "the send dialog opened again"
lan_press pc-admin "$notice" alt+o
lan_gui_wait_gone pc-admin "$notice" 10 || lan_fail "the notice stayed after OK"
lan_fence pc-admin "$bob" "$b_log" "$cy" "$c_log"
[ "$(sent_files)" = "$before" ] || lan_fail "a message file was written again: $(sent_files)"
[ "$(from_admin)" -eq "$datagrams" ] || lan_fail "the administrator broadcast again: $(cut -f1,5 "$capture")"

lan_alive "$adm" || lan_fail "the administrator's program ended"
lan_say "composed and sent a message to one user and one to a group; a second Send was refused"
