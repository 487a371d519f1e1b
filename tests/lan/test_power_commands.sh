#!/usr/bin/env bash
# "logoff|", "reboot|" and "shtdwn|" reach the login manager of the addressed PCs only. Every PC runs
# with its own private system bus and a fake login manager that records what it is asked; the real
# machine is never asked anything.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_dbus.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"
lan_dbus_require

lan_usr_rec 1 tdlan-pw-amy groups=xooooooooooooooo
lan_usr_rec 2 tdlan-pw-bob groups=xxoooooooooooooo
lan_add_pc pc-a tdlan-pw-amy
lan_add_pc pc-b tdlan-pw-bob
lan_add_pc pc-console

declare -A pid log
for pc in pc-a pc-b; do
    lan_dbus_start "$pc"
    lan_start_tidings_with_bus "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
done

# Commands that only look like power commands, or are meant for somebody else, ask nothing.
lan_send pc-console "ctu|tdlan-pw-amy|logoff|x"
lan_send pc-console "ctu|tdlan-pw-amy|reboot"
lan_send pc-console "ctu|tdlan-pw-nobody|shtdwn|"
lan_send pc-console "ctg|ooxooooooooooooo|reboot|"
lan_fence pc-console tdlan-pw-amy "${log[pc-a]}" tdlan-pw-bob "${log[pc-b]}"
for pc in pc-a pc-b; do
    [ -z "$(lan_dbus_calls "$pc")" ] || lan_fail "$pc asked its login manager: $(lan_dbus_calls "$pc")"
done

# One user.
lan_send pc-console "ctu|tdlan-pw-amy|reboot|"
lan_dbus_wait_call pc-a "Reboot false" 10 || lan_fail "pc-a did not ask for a reboot: $(lan_dbus_calls pc-a)"
lan_fence pc-console tdlan-pw-bob "${log[pc-b]}"
[ -z "$(lan_dbus_calls pc-b)" ] || lan_fail "pc-b acted on pc-a's reboot"

# One group: group 2 is pc-b alone.
lan_send pc-console "ctg|oxoooooooooooooo|shtdwn|"
lan_dbus_wait_call pc-b "PowerOff false" 10 || lan_fail "pc-b did not ask to power off: $(lan_dbus_calls pc-b)"
lan_fence pc-console tdlan-pw-amy "${log[pc-a]}"
lan_dbus_calls pc-a | grep -q PowerOff && lan_fail "pc-a acted on group 2's shutdown"

# Log off ends the user's own session.
lan_send pc-console "ctu|tdlan-pw-bob|logoff|"
lan_dbus_wait_call pc-b "Terminate" 10 || lan_fail "pc-b did not end its session: $(lan_dbus_calls pc-b)"

# Nothing went past the private buses.
for pc in pc-a pc-b; do
    [ -z "$(lan_dbus_fallback_calls "$pc")" ] || lan_fail "$pc fell back to: $(lan_dbus_fallback_calls "$pc")"
    lan_alive "${pid[$pc]}" || lan_fail "$pc ended"
done
lan_say "power commands reached the addressed PCs' login managers only"
