#!/usr/bin/env bash
# Messages over a real file server: the shared folder is a Samba share that every PC mounts through
# FUSE with the client's default caching. What one PC writes shows on the others, by datagrams from a
# script and through the administrator's own send dialog. A file that reaches a PC's view of the share
# late - written after its datagram, or seen empty first and its content a second later - is shown
# whole once it is there, never given up after a moment or shown empty. A server restart during the
# run: the clients keep running, every message is listed, and the ones on the share are shown.
# The timings seen (datagram to shown, content written to shown) are printed.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_admin.sh"
source "$(dirname "$0")/lan_smb.sh"
lan_init "$@"
lan_smb_require
lan_adm_require

lan_set_ini "$(lan_shared)/TidingsSys.ini" Profile Type computer
lan_set_ini "$(lan_shared)/TidingsSys.ini" Messages ShowRecent True
lan_grp_table "All Users" "Floor Two"
lan_usr_rec 1 pc-a mode=a notify=p wav=None
lan_usr_rec 2 pc-b groups=xxoooooooooooooo wav=None
lan_usr_rec 3 pc-c groups=xxoooooooooooooo wav=None
lan_add_pc filesrv
lan_add_pc pc-a
lan_add_pc pc-b
lan_add_pc pc-c
lan_add_pc pc-peer
lan_smb_up filesrv pc-a pc-b pc-c
msgs=$(lan_shared)/Messages

# Every log line ends with the moment it was written (UTC, to the millisecond).
stamped=("TZ=UTC" "QT_MESSAGE_PATTERN=%{message} @%{time hh:mm:ss.zzz}")
declare -A log pid
for pc in pc-b pc-c; do
    lan_start_tidings "$pc" "${stamped[@]}"
    log[$pc]=$LAN_LOG pid[$pc]=$LAN_PID
done

# ms TIME: milliseconds of the day of hh:mm:ss.zzz.
ms() { awk -F'[:.]' '{ print (($1 * 60 + $2) * 60 + $3) * 1000 + $4 }' <<<"$1"; }
now() { ms "$(date -u +%H:%M:%S.%3N)"; }
# logged LOG TEXT: the moment (ms of the day) of the first line starting with TEXT.
logged() { ms "$(awk -v t="$2" 'index($0, t) == 1 { sub(/.* @/, ""); print; exit }' "$1")"; }
# put_via PC FILE TEXT: writes a whole message file through PC's mount.
put_via() {
    printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %s\\par}' "$3" >"$(lan_smb_path "$1")/Messages/$2"
}
# shown_whole PC FILE AFTER: PC showed FILE, not before the moment AFTER (when its content was there),
# and never reported it unreachable. Sets delay to how long after AFTER it was shown (ms).
delay=0
shown_whole() {
    local pc=$1 file=$2 after=$3 at
    lan_wait_shown "${log[$pc]}" "$file" 10 "${pid[$pc]}" || lan_fail "$pc did not show $file: $(tail -n 5 "${log[$pc]}")"
    [ "$(lan_log_count "${log[$pc]}" "Tidings could not load message $file")" -eq 0 ] ||
        lan_fail "$pc gave $file up as unreachable"
    at=$(logged "${log[$pc]}" "Tidings showed message $file")
    [ "$at" -ge "$after" ] || lan_fail "$pc showed $file $((after - at)) ms before its content was on the share"
    delay=$((at - after))
}

# ---- 1. written on one PC, shown on the others ----------------------------------------------------
declare -a seen=()
for i in 1 2 3 4 5; do
    put_via pc-a "share-$i.rtf" "Written on pc-a, number $i"
    sent=$(now)
    lan_send pc-a "grp|oxoooooooooooooo|pc-a|share-$i.rtf"
    for pc in pc-b pc-c; do
        shown_whole "$pc" "share-$i.rtf" "$sent"
        seen+=("$delay")
    done
done
lan_say "datagram to shown over the share (ms): ${seen[*]}"

# ---- 2. late on the share --------------------------------------------------------------------------
# The datagram first, the file two seconds later: the old four tries 200 ms apart gave it up.
lan_send pc-a "usr|pc-b|pc-a|late-1.rtf"
sleep 2
written=$(now) # the moment the write begins: nothing can show the text before it
put_via pc-a late-1.rtf "Written two seconds late"
shown_whole pc-b late-1.rtf "$written"
lan_say "late file, written to shown on pc-b: $delay ms"

# Seen empty first (a name taken before the text is saved): the receivers' view keeps the empty size
# for a while after the content is written through another PC. They must wait for the whole text.
: >"$(lan_smb_path pc-a)/Messages/late-2.rtf"
lan_send pc-a "grp|oxoooooooooooooo|pc-a|late-2.rtf"
sleep 0.4
written=$(now)
printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %s\\par}' "Saved after the name was taken" \
    1<>"$(lan_smb_path pc-a)/Messages/late-2.rtf"
for pc in pc-b pc-c; do
    shown_whole "$pc" late-2.rtf "$written"
    lan_say "seen empty, content written to shown on $pc: $delay ms"
done

# ---- 3. the administrator's send dialog writes through its own mount ------------------------------
lan_adm_up pc-a pc-a pc-peer pop-a.rtf
adm=$LAN_ADM
text="The printer on floor two is fixed"
lan_adm_new pc-a "$adm"
lan_gui_type pc-a "$LAN_MAIN" "$text"
lan_adm_send_dialog pc-a "$adm"
lan_adm_pick_user pc-a pc-b
before=$(lan_adm_files)
lan_press pc-a "$LAN_DIALOG" alt+s
lan_gui_wait_gone pc-a "$LAN_DIALOG" 20 || lan_fail "the send dialog stayed open after Send"
lan_gui_shot pc-a share-sent
deadline=$((SECONDS + 10))
until file=$(comm -13 <(echo "$before") <(lan_adm_files)) && [ -n "$file" ]; do
    [ $SECONDS -lt $deadline ] || lan_fail "Send wrote no message file on the server"
    sleep 0.1
done
lan_wait_shown "${log[pc-b]}" "$file" 15 "${pid[pc-b]}" || lan_fail "pc-b did not show $file: $(tail -n 5 "${log[pc-b]}")"
grep -qF "$text" "$msgs/$file" || lan_fail "the server's $file lacks the typed text"
lan_say "the administrator's message $file reached pc-b through the server"

# ---- 4. the server restarts during the run ---------------------------------------------------------
put_via pc-a before-restart.rtf "On the share before the restart"
lan_smb_stop
down=$(now)
lan_send pc-a "grp|oxoooooooooooooo|pc-a|before-restart.rtf"
# While the clients try to reach the server, datagrams are still taken in (here by the administrator's
# client, which is not waiting for the message above).
sleep 1
sent=$(now)
lan_send pc-peer "usr|pc-a|pc-peer|during-outage.rtf"
lan_wait_listed "$LAN_ADM_LOG" during-outage.rtf 10 "$adm" || lan_fail "pc-a did not list a message while the server was down"
lan_say "pc-a listed a message within $(($(now) - sent)) ms of its sending, the server down"
sleep 1
lan_smb_start
up=$(now)
lan_say "the server was down for $((up - down)) ms"
# The message that came while the server was down is shown once the server is back.
for pc in pc-b pc-c; do
    lan_wait_listed "${log[$pc]}" before-restart.rtf 10 "${pid[$pc]}" || lan_fail "$pc did not list the message sent while the server was down"
    shown_whole "$pc" before-restart.rtf "$down"
    lan_say "$pc showed the message sent while the server was down $((delay - (up - down))) ms after the server was back"
done
# After the restart the mounts work again: new messages show, nothing was lost on the server.
for i in 1 2 3; do
    deadline=$((SECONDS + 20))
    until put_via pc-a "after-restart-$i.rtf" "After the restart, number $i" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || lan_fail "pc-a cannot write to the share after the restart"
        sleep 0.2
    done
    sent=$(now)
    lan_send pc-a "grp|oxoooooooooooooo|pc-a|after-restart-$i.rtf"
    for pc in pc-b pc-c; do shown_whole "$pc" "after-restart-$i.rtf" "$sent"; done
done
for f in share-{1..5}.rtf late-1.rtf late-2.rtf before-restart.rtf after-restart-{1..3}.rtf "$file"; do
    [ -s "$msgs/$f" ] || lan_fail "$f is gone from the server"
done
for pc in pc-b pc-c; do
    lan_alive "${pid[$pc]}" || lan_fail "Tidings on $pc ended"
    twice=$(grep -o '^Tidings listed message [^ ]*' "${log[$pc]}" | sort | uniq -d)
    [ -z "$twice" ] || lan_fail "$pc listed a message twice: $twice"
done
lan_alive "$adm" || lan_fail "the administrator's program ended"
lan_say "messages over the Samba share: shown on the other PCs, late files waited for, a server restart survived"
