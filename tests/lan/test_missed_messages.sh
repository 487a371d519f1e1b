#!/usr/bin/env bash
# No message is lost to a PC that was off. While pc-c is off, the administrator sends a message to its
# user and one to "All Users" through the real send dialog, and the scheduler sends a schedule to that
# user; pc-c lists all three when it starts (marked as received while away, the user told once), pc-d
# (whose user is in none of the groups) lists none of them; a message left for pc-d while it sleeps is
# listed when the login manager says the session woke. pc-b, which was on and heard the group message,
# lists nothing new when it starts again; nor does pc-c at its next start. The addressing files are
# hidden, and after the purge a PC starting afresh finds nothing stale.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
source "$(dirname "$0")/lan_gui.sh"
source "$(dirname "$0")/lan_dbus.sh"
lan_init "$@"
lan_gui_require
lan_dbus_require
libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$libfaketime" ] || lan_skip "libfaketime is not installed"

admin=tdlan-ms-ada bob=tdlan-ms-bob cy=tdlan-ms-cy dan=tdlan-ms-dan
shared=$(lan_shared)
msgs=$shared/Messages
today=$(date +%Y%m%d)
# Every PC may replace and delete the files of the others, as on an office share: the scheduler's PC
# adds its journal to the list of hidden names (which keeps its permissions when it is replaced), the
# administrator's purge deletes the journal.
chmod 0777 "$msgs"
: >"$msgs/.hidden"
chmod 0666 "$msgs/.hidden"
lan_grp_table "All Users" "Front Desk" "Sales"
lan_set_ini "$shared/TidingsSys.ini" Messages ShowRecent True
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-sched
lan_set_ini "$shared/TidingsSys.ini" Time Format 12hr
lan_usr_rec 1 "$admin" mode=a groups=xooooooooooooooo wav=None snd=u
lan_usr_rec 2 "$bob" groups=xxoooooooooooooo wav=None
lan_usr_rec 3 "$cy" groups=xoxooooooooooooo wav=None
lan_usr_rec 4 "$dan" groups=ooooooooooooooox wav=None
# The schedule: daily at 09:30 to cy, sent by the scheduler under a clock that starts at 09:29:52 today.
rec=001$(lan_field Daily 6)$(lan_field "" 10)$(lan_field "" 3)$(lan_field "09:30 AM" 8)$(lan_field Usr 3)
rec+=$(lan_field 01 2)$(lan_field "$admin" 24)$(lan_field "$cy" 24)$(lan_field weekly.rtf 128)$'\r'
lan_put_record "$shared/TidingsSch.dat" 1 212 "$rec"
lan_msg_rtf weekly.rtf "The weekly report is due"

lan_add_pc pc-admin "$admin"
lan_add_pc pc-b "$bob"
lan_add_pc pc-c "$cy"
lan_add_pc pc-d "$dan"
lan_add_pc pc-sched tdlan-ms-op
lan_xvfb pc-admin
lan_xvfb pc-c
lan_gui_wm pc-c

lan_start_tidings pc-b
b_pid=$LAN_PID b_log=$LAN_LOG
lan_start_tidings pc-admin
adm=$LAN_PID
main=$(lan_wait_window pc-admin '^Tidings Admin$' 10 "$adm") || lan_fail "no administrator window"

# finds PC LINE: starts Tidings on PC and expects its look for missed messages to end with LINE (a
# pattern for grep -x); sets found_pid and found_log.
finds() {
    lan_start_tidings "$1"
    found_pid=$LAN_PID found_log=$LAN_LOG
    lan_wait_log "$found_log" "Tidings found " 20 "$found_pid" ||
        lan_fail "$1 did not look for missed messages: $(cat "$found_log")"
    grep -qx "$2" "$found_log" || lan_fail "$1: $(grep -e found -e listed "$found_log")"
}

sent_files() { find "$msgs" -maxdepth 1 -regextype posix-extended -regex '.*/[0-9]{14}\.rtf' -printf '%f\n' | sort; }

# send_with_dialog OPTION-KEY TEXT: opens the send dialog over the composed message, picks the first
# recipient starting with TEXT (after OPTION-KEY, "" or alt+g for the groups), sends, and hands the
# focus back to the main window, whose activation broadcasts. Sets $file to the message file written.
send_with_dialog() {
    local before dialog
    before=$(sent_files)
    lan_press pc-admin "$main" alt+s
    dialog=$(lan_wait_window pc-admin '^Send Message$' 10 "$adm") || lan_fail "Send did not open the send dialog"
    if [ -n "$1" ]; then
        # The option takes the focus; the find box (120, 510 twips, in a dialog 5055 twips wide) gets
        # it back with a click.
        lan_press pc-admin "$dialog" "$1"
        local -a geo
        read -ra geo <<<"$(lan_gui_geometry pc-admin "$dialog")"
        lan_gui_click pc-admin "$dialog" $((geo[2] * 600 / 5055)) $((geo[2] * 660 / 5055))
    fi
    lan_gui_type pc-admin "$dialog" "$2"
    lan_press pc-admin "$dialog" Return
    lan_gui_shot pc-admin "missed-send-$2"
    lan_press pc-admin "$dialog" alt+s
    lan_gui_wait_gone pc-admin "$dialog" 10 || lan_fail "the send dialog stayed open after Send"
    # The window broadcasts when it is active again. It may have been already, and have presented the
    # message to its own groups, which puts it on top as a new window.
    lan_x pc-admin xdotool windowfocus --sync "$main" 2>/dev/null || true
    main=$(lan_wait_window pc-admin '^Tidings Admin$' 10 "$adm") || lan_fail "the administrator window has gone"
    file=$(comm -13 <(echo "$before") <(sent_files))
    [ "$(printf '%s\n' "$file" | grep -c .)" -eq 1 ] || lan_fail "Send wrote not one new message file: '$file'"
}

# ---- while pc-c and pc-d are off -------------------------------------------------------------------
lan_gui_type pc-admin "$main" "Your parcel is at the front desk"
send_with_dialog "" "$cy"
file1=$file
lan_press pc-admin "$main" alt+f
menu=$(lan_gui_wait_menu pc-admin "$adm" 10) || lan_fail "Alt+F opened no File menu"
lan_x pc-admin xdotool key n
lan_gui_wait_gone pc-admin "$menu" 10 || lan_fail "the File menu stayed open"
lan_gui_type pc-admin "$main" "The office closes at four today"
send_with_dialog alt+g "All"
file2=$file
lan_wait_listed "$b_log" "$file2" 10 || lan_fail "pc-b did not hear the group message $file2"

# The addressing beside each message: the broadcast text, CR LF ended, hidden like the message.
to1=${file1%.rtf}.to to2=${file2%.rtf}.to
[ "$(cat "$msgs/$to1")" = "usr|$cy|$admin|$file1"$'\r' ] || lan_fail "$to1 holds $(cat -A "$msgs/$to1")"
[ "$(cat "$msgs/$to2")" = "grp|xooooooooooooooo|$admin|$file2"$'\r' ] || lan_fail "$to2 holds $(cat -A "$msgs/$to2")"
for f in "$file1" "$to1" "$file2" "$to2"; do
    grep -qxF "$f" "$msgs/.hidden" || lan_fail "$f is not hidden: $(cat "$msgs/.hidden")"
done

lan_spawn_scheduler pc-sched "LD_PRELOAD=$libfaketime" "FAKETIME=@$(date +%F) 09:29:52"
sched=$LAN_PID
journal=$msgs/$today.sch.to
deadline=$((SECONDS + 30))
until grep -q "usr|$cy|$admin|weekly.rtf" "$journal" 2>/dev/null && grep -qxF "$today.sch.to" "$msgs/.hidden"; do
    [ $SECONDS -lt "$deadline" ] || lan_fail "the scheduler journalled nothing, or left it visible: $(cat "$LAN_LOG")"
    sleep 0.1
done
lan_stop "$sched"
[[ $(cat "$journal") =~ ^${today}0930[0-5][0-9]\ usr\|$cy\|$admin\|weekly\.rtf$'\r'$ ]] ||
    lan_fail "the journal holds $(cat -A "$journal")"

# ---- pc-c starts: all three, marked, told once; pc-d: none ------------------------------------------
finds pc-c "Tidings found 3 missed messages (3 files read, 0 broken)"
c_pid=$found_pid c_log=$found_log
[ "$(grep '^Tidings listed missed message ' "$c_log")" = "Tidings listed missed message $file1 from $admin
Tidings listed missed message $file2 from $admin
Tidings listed missed message weekly.rtf from $admin" ] || lan_fail "pc-c listed: $(grep listed "$c_log")"
# The notice follows the presentation of the newest message: it is waited for, then counted.
lan_wait_log "$c_log" "Tidings tells: 3 messages arrived while this PC was off" 10 "$c_pid" || true
[ "$(lan_log_count "$c_log" "Tidings tells: 3 messages arrived while this PC was off")" -eq 1 ] ||
    lan_fail "pc-c did not tell once: $(grep tells "$c_log")"
lan_wait_shown "$c_log" weekly.rtf 10 || lan_fail "pc-c did not show the newest, weekly.rtf"
lan_wait_window pc-c '^Tidings$' 10 "$c_pid" >/dev/null || lan_fail "pc-c shows no notice"
lan_gui_shot pc-c missed-on-start
[ -s "$(lan_pc_dir pc-c)/home/.config/Tidings/missed-pc-c-$cy.txt" ] || lan_fail "pc-c kept no record in its user's folder"

finds pc-d "Tidings found 0 missed messages (3 files read, 0 broken)"

# ---- pc-d sleeps through a message; waking (the login manager's signal) lists it -------------------
lan_dbus_start pc-d
lan_stop "$found_pid"
lan_start_tidings_with_bus pc-d
d_pid=$LAN_PID d_log=$LAN_LOG
lan_wait_log "$d_log" "Tidings found " 20 "$d_pid" || lan_fail "pc-d did not look for missed messages"
# As the send dialog of a PC leaves it when the datagram never reached the sleeping PC.
file3=$(date +%Y%m%d%H%M%S -d '+1 min').rtf
lan_msg_rtf "$file3" "Dan, please call back"
printf 'usr|%s|%s|%s\r\n' "$dan" "$admin" "$file3" >"$msgs/${file3%.rtf}.to"
lan_dbus_send pc-d --type=signal /org/freedesktop/login1 org.freedesktop.login1.Manager.PrepareForSleep boolean:true
lan_dbus_send pc-d --type=signal /org/freedesktop/login1 org.freedesktop.login1.Manager.PrepareForSleep boolean:false
lan_wait_log "$d_log" "Tidings listed missed message $file3 from $admin" 20 "$d_pid" ||
    lan_fail "pc-d did not list $file3 on waking: $(cat "$d_log")"
grep -qx "Tidings looks for missed messages (sleep)" "$d_log" || lan_fail "pc-d woke for another reason"
lan_wait_log "$d_log" "Tidings tells: 1 message arrived while this PC was off" 10 "$d_pid" || true
[ "$(lan_log_count "$d_log" "Tidings tells: 1 message arrived while this PC was off")" -eq 1 ] ||
    lan_fail "pc-d did not tell once: $(grep tells "$d_log")"

# ---- starting again: nothing new on the PC that was on, nor on pc-c ----------------------------------
lan_stop "$b_pid"
finds pc-b "Tidings found 0 missed messages (4 files read, 0 broken)"
lan_stop "$c_pid"
finds pc-c "Tidings found 0 missed messages (4 files read, 0 broken)"
c_pid=$found_pid

# ---- the purge takes the addressing with the messages; a fresh start finds nothing stale --------------
lan_stop "$adm"
lan_set_ini "$shared/TidingsSys.ini" MsgRetention Days 0
lan_start_tidings pc-admin
deadline=$((SECONDS + 10))
while [ -e "$msgs/$to1" ] || [ -e "$journal" ]; do
    [ $SECONDS -lt "$deadline" ] || lan_fail "the purge left $(ls "$msgs")"
    sleep 0.1
done
left=$(find "$msgs" -maxdepth 1 -name "$today*" -printf '%f\n')
[ -z "$left" ] || lan_fail "the purge left $left"
lan_stop "$c_pid"
rm "$(lan_pc_dir pc-c)/home/.config/Tidings/missed-pc-c-$cy.txt"
finds pc-c "Tidings found 0 missed messages (0 files read, 0 broken)"
lan_say "a PC that was off listed what was sent to it meanwhile, once; nothing else and nothing stale"
