#!/usr/bin/env bash
# The stand-in login manager the power-command tests rely on: it will not start on the machine's own
# bus; on a PC's private bus it owns org.freedesktop.login1, answers and records every call a PC's user
# makes, refuses when told to, and leaves the name when stopped; each PC's bus is its own; the recording
# loginctl/systemctl come first on the PATH a program of the PC gets.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_dbus.sh"
lan_init "$@"
lan_dbus_require

# expect_calls NAME LINE...: the stand-in of NAME recorded exactly these calls since the last check.
declare -A SEEN=()
expect_calls() {
    local name=$1
    shift
    local want got
    want=$(printf '%s\n' "$@")
    got=$(lan_dbus_calls "$name" | tail -n +$((${SEEN[$name]:-0} + 1)))
    [ "$got" = "$want" ] || lan_fail "calls on $name: expected [$want], got [$got]"
    SEEN[$name]=$(lan_dbus_calls "$name" | wc -l)
}

# The machine's bus, or none at all, is refused before anything is recorded.
refused=$LAN_DIR/refused.calls
for address in "" unix:path=/run/dbus/system_bus_socket unix:path=/var/run/dbus/system_bus_socket \
    "unix:path=$LAN_DIR/x;unix:path=/run/dbus/system_bus_socket"; do
    status=0
    if [ -z "$address" ]; then
        env -u DBUS_SYSTEM_BUS_ADDRESS "$FAKELOGIN1_BIN" "$refused" 2>/dev/null || status=$?
    else
        env DBUS_SYSTEM_BUS_ADDRESS="$address" "$FAKELOGIN1_BIN" "$refused" 2>/dev/null || status=$?
    fi
    [ "$status" -eq 3 ] || lan_fail "fakelogin1 on '${address:-no address}' ended with $status, not 3"
done
[ ! -e "$refused" ] || lan_fail "a refused fakelogin1 wrote $refused"

lan_add_pc pc-power tdlan-login1-ed
lan_add_pc pc-other
lan_dbus_start pc-power
lan_dbus_start pc-other
uid=$(id -u tdlan-login1-ed)

# call NAME [ROOT] METHOD-PATH INTERFACE.METHOD [ARGS...]: dbus-send on the PC's bus, as the PC's user
# (or as root with ROOT=root); prints the literal reply.
call() {
    local name=$1
    shift
    lan_dbus_verify "$name"
    if [ "$1" = root ]; then
        shift
        lan_dbus_send "$name" --print-reply=literal --dest=org.freedesktop.login1 "$@"
    else
        lan_dbus_env "$name"
        lan_as "$name" "${LAN_DBUS_ENV[@]}" -- dbus-send "--bus=$(lan_dbus_address "$name")" \
            --print-reply=literal --dest=org.freedesktop.login1 "$@"
    fi
}
manager=(/org/freedesktop/login1)
session=/org/freedesktop/login1/session/fake

# Every method, as the PC's user.
call pc-power "${manager[@]}" org.freedesktop.login1.Manager.Reboot boolean:false >/dev/null
call pc-power "${manager[@]}" org.freedesktop.login1.Manager.PowerOff boolean:false >/dev/null
path=$(call pc-power "${manager[@]}" org.freedesktop.login1.Manager.GetSessionByPID uint32:4242)
[ "$(echo "$path" | xargs)" = "$session" ] || lan_fail "GetSessionByPID answered '$path'"
path=$(call pc-power "${manager[@]}" org.freedesktop.login1.Manager.GetSession string:auto)
[ "$(echo "$path" | xargs)" = "$session" ] || lan_fail "GetSession answered '$path'"
call pc-power "${manager[@]}" org.freedesktop.login1.Manager.TerminateUser "uint32:$uid" >/dev/null
call pc-power "$session" org.freedesktop.login1.Session.Terminate >/dev/null
call pc-power root "${manager[@]}" org.freedesktop.login1.Manager.Reboot boolean:true >/dev/null
expect_calls pc-power "Reboot false" "PowerOff false" "GetSessionByPID 4242" "GetSession auto" \
    "TerminateUser $uid" "Terminate" "Reboot true"

# Methods it does not have are errors and are not recorded.
if call pc-power "${manager[@]}" org.freedesktop.login1.Manager.Suspend boolean:false 2>/dev/null; then
    lan_fail "an unknown method was answered"
fi
expect_calls pc-power

# The other PC's bus and stand-in are its own.
call pc-other "${manager[@]}" org.freedesktop.login1.Manager.PowerOff boolean:false >/dev/null
expect_calls pc-other "PowerOff false"
expect_calls pc-power

# Told to refuse: the caller gets an error, the call is still recorded; without sessions, the session
# look-ups fail.
lan_dbus_manager pc-power --refuse --no-pid-session --no-session
for method in "Manager.Reboot boolean:false" "Manager.PowerOff boolean:false" \
    "Manager.GetSessionByPID uint32:7" "Manager.GetSession string:c2" "Manager.TerminateUser uint32:$uid"; do
    # shellcheck disable=SC2086 # method name and argument
    if error=$(call pc-power "${manager[@]}" org.freedesktop.login1.$method 2>&1); then
        lan_fail "$method was not refused"
    fi
    case $method in
    *GetSessionByPID*) want=org.freedesktop.login1.NoSessionForPID ;;
    *GetSession*) want=org.freedesktop.login1.NoSuchSession ;;
    *) want=org.freedesktop.DBus.Error.AccessDenied ;;
    esac
    [[ $error == *"$want"* ]] || lan_fail "$method: expected $want, got: $error"
done
if call pc-power "$session" org.freedesktop.login1.Session.Terminate 2>/dev/null; then
    lan_fail "Terminate was not refused"
fi
expect_calls pc-power "Reboot false" "PowerOff false" "GetSessionByPID 7" "GetSession c2" \
    "TerminateUser $uid" "Terminate"

# Stopped: nobody owns the name, and calls find no login manager.
lan_dbus_stop_manager pc-power
[ -z "$(lan_dbus_owner_pid pc-power)" ] || lan_fail "the name is still owned"
if error=$(lan_dbus_send pc-power --print-reply --dest=org.freedesktop.login1 "${manager[@]}" \
    org.freedesktop.login1.Manager.Reboot boolean:false 2>&1); then
    lan_fail "a call without a login manager was answered"
fi
[[ $error == *ServiceUnknown* ]] || lan_fail "without a login manager: $error"
expect_calls pc-power

# A program of the PC finds the recording loginctl and systemctl first on its PATH; they record and
# succeed. Only the recording ones are ever run here.
lan_dbus_env pc-power
for tool in systemctl loginctl; do
    found=$(lan_as pc-power "${LAN_DBUS_ENV[@]}" -- sh -c "command -v $tool")
    [ "$found" = "$(lan_pc_dir pc-power)/stubs/$tool" ] || lan_fail "$tool on the PC's PATH is $found"
done
lan_as pc-power "${LAN_DBUS_ENV[@]}" -- "$(lan_pc_dir pc-power)/stubs/systemctl" reboot -i
lan_as pc-power "${LAN_DBUS_ENV[@]}" -- "$(lan_pc_dir pc-power)/stubs/loginctl" terminate-user "$uid"
[ "$(lan_dbus_fallback_calls pc-power)" = "$(printf 'systemctl reboot -i\nloginctl terminate-user %s' "$uid")" ] ||
    lan_fail "recorded fallback: $(lan_dbus_fallback_calls pc-power)"
[ -z "$(lan_dbus_fallback_calls pc-other)" ] || lan_fail "pc-other recorded fallback calls"

# Started again, it answers as before; the bus is what lan_start_tidings_with_bus hands a program.
lan_dbus_manager pc-power
call pc-power "${manager[@]}" org.freedesktop.login1.Manager.Reboot boolean:false >/dev/null
expect_calls pc-power "Reboot false"
[ "${LAN_DBUS_ENV[0]}" = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=$(lan_pc_dir pc-power)/system_bus_socket" ] ||
    lan_fail "the environment names ${LAN_DBUS_ENV[0]}"

lan_say "the stand-in login manager works"
