#!/usr/bin/env bash
# Message files that are not what the datagram promises: a file that does not exist is listed and
# reported unreadable; plain text, a half-written RTF, an empty file and binary junk are shown as far
# as they can be read; a file that appears only while the client retries is still shown. The client
# stays resident throughout and keeps listing new messages.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_set_ini "$(lan_shared)/TidingsSys.ini" Messages ShowRecent True
lan_usr_rec 1 tdlan-bm-bea
lan_add_pc pc-desk tdlan-bm-bea
lan_add_pc pc-send
lan_start_tidings pc-desk
desk=$LAN_PID log=$LAN_LOG
msgs=$(lan_shared)/Messages

# deliver FILE: sends the message and waits for the client to list it and to try to load it.
deliver() {
    lan_send pc-send "usr|tdlan-bm-bea|maria|$1"
    lan_wait_listed "$log" "$1" 10 "$desk" || lan_fail "$1 was not listed: $(tail -n 10 "$log")"
    lan_wait_loaded "$log" "$1" 10 "$desk" || lan_fail "no outcome for $1: $(tail -n 10 "$log")"
    lan_alive "$desk" || lan_fail "the client ended on $1: $(tail -n 20 "$log")"
}
shown() { grep -qx "Tidings showed message $1" "$log" || lan_fail "$1 was not shown: $(tail -n 10 "$log")"; }

deliver missing.rtf
grep -qx 'Tidings could not load message missing.rtf' "$log" || lan_fail "missing.rtf was not reported unreadable"
grep -q 'Tidings showed message missing.rtf' "$log" && lan_fail "missing.rtf was shown"

printf 'Just a line of plain text.\nAnd another.\n' >"$msgs/plain.txt"
deliver plain.txt
shown plain.txt

printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Half a sent' >"$msgs/half.rtf"
deliver half.rtf
shown half.rtf

: >"$msgs/empty.rtf"
deliver empty.rtf

head -c 20000 /dev/urandom >"$msgs/junk.rtf"
printf '{\\rtf1' | dd of="$msgs/junk.rtf" conv=notrunc status=none
deliver junk.rtf

mkdir "$msgs/folder.rtf"
deliver folder.rtf

lan_msg_rtf locked.rtf
chmod 600 "$msgs/locked.rtf" # root's, unreadable for the user
deliver locked.rtf
grep -qx 'Tidings could not load message locked.rtf' "$log" || lan_fail "locked.rtf was not reported unreadable"

# The datagram comes before the file: the client tries again for a while.
lan_send pc-send "usr|tdlan-bm-bea|maria|late.rtf"
lan_wait_listed "$log" late.rtf 10 "$desk" || lan_fail "late.rtf was not listed"
lan_msg_rtf late.rtf.part "Late"
mv "$msgs/late.rtf.part" "$msgs/late.rtf"
lan_wait_log "$log" "Tidings showed message late.rtf" 5 "$desk" ||
    lan_fail "late.rtf was not shown once it appeared: $(tail -n 5 "$log")"

lan_msg_rtf fine.rtf
deliver fine.rtf
shown fine.rtf
sleep 0.5
lan_alive "$desk" || lan_fail "the client ended"
lan_port_bound pc-desk "$LAN_PORT" "$desk" || lan_fail "the client gave up its port"
lan_say "the client stayed resident through every bad message"
