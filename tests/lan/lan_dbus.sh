# shellcheck shell=bash
# A private system bus with a stand-in login manager for the PCs of a virtual LAN, so that tests can
# send power commands (log off, reboot, shut down) to a real program: the program's requests reach the
# stand-in, which records them, instead of the machine's login manager.
#
# Usage in a test script, after lanlib.sh:
#   source "$(dirname "$0")/lan_dbus.sh"
#   lan_init "$@"
#   lan_dbus_require
#   lan_add_pc pc-alpha tdlan-maria
#   lan_dbus_start pc-alpha                  # the bus and the stand-in of the PC
#   lan_start_tidings_with_bus pc-alpha      # lan_start_tidings with the PC's bus and stand-in tools
#   ...
#   lan_dbus_wait_call pc-alpha "Reboot false" 10 || lan_fail "no reboot request"
#   lan_dbus_calls pc-alpha                  # every call the stand-in received, one a line
#   lan_dbus_fallback_calls pc-alpha         # loginctl/systemctl command lines the program ran
#
# Every PC bus is a dbus-daemon inside the PC's namespaces, listening on $LAN_DIR/pcs/NAME/
# system_bus_socket and letting everyone own and call anything; the stand-in is tests/lan/fakelogin1
# (FAKELOGIN1_BIN, default: beside the build's Tidings). A program started with lan_start_tidings_with_bus
# (or with the assignments of lan_dbus_env) has DBUS_SYSTEM_BUS_ADDRESS naming the PC's bus and, in
# front on PATH, stand-ins for loginctl and systemctl that only record their command line, so that
# not even the program's fallback reaches the machine. Both processes are in LAN_PIDS: lan_teardown
# ends them.
#
# A Tidings started with plain lan_start_tidings has no such environment: its system bus is the
# machine's own. Never send it power commands.

declare -A LAN_PC_BUS=()           # NAME -> bus address
declare -A LAN_PC_BUS_PID=()       # NAME -> PID of the PC's dbus-daemon
declare -A LAN_PC_LOGIN1_PID=()    # NAME -> PID of the PC's stand-in login manager ("" when stopped)
declare -a LAN_DBUS_ENV=()         # set by lan_dbus_env

# lan_dbus_require: skips the test when the bus tools are missing, fails it when the stand-in is not
# built.
lan_dbus_require() {
    command -v dbus-daemon >/dev/null || lan_skip "dbus-daemon is not installed (package dbus)"
    command -v dbus-send >/dev/null || lan_skip "dbus-send is not installed (package dbus)"
    if [ -z "${FAKELOGIN1_BIN:-}" ]; then
        FAKELOGIN1_BIN=$(cd "$(dirname "$TIDINGS_BIN")/.." && pwd)/tests/lan/fakelogin1/fakelogin1
    fi
    [ -x "$FAKELOGIN1_BIN" ] || lan_fail "FAKELOGIN1_BIN does not name the built fakelogin1 ($FAKELOGIN1_BIN)"
}

_lan_dbus_pc() {
    [ -n "${LAN_PC_DIR[$1]:-}" ] || lan_fail "no PC $1"
    [ -n "${LAN_PC_BUS[$1]:-}" ] || lan_fail "PC $1 has no bus (lan_dbus_start)"
}

# lan_dbus_start NAME [FAKELOGIN1-OPTION...]: starts the PC's bus and the stand-in login manager on it
# (options: --no-pid-session, --no-session, --refuse; see fakelogin1.cpp). Also writes the recording
# loginctl and systemctl.
lan_dbus_start() {
    local name=$1
    shift
    [ -n "${LAN_PC_DIR[$name]:-}" ] || lan_fail "no PC $name"
    [ -z "${LAN_PC_BUS[$name]:-}" ] || lan_fail "PC $name has a bus already"
    [ -n "${FAKELOGIN1_BIN:-}" ] || lan_dbus_require
    local dir=${LAN_PC_DIR[$name]}
    local socket=$dir/system_bus_socket conf=$LAN_DIR/run/dbus-$name.conf
    local addrfile=$LAN_DIR/run/dbus-$name.address log=$LAN_DIR/logs/dbus-$name.log
    cat >"$conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
    : >"$addrfile"
    _lan_in_argv "$name"
    "${LAN_ARGV[@]}" dbus-daemon --config-file="$conf" --nofork --nopidfile --print-address=3 \
        3>"$addrfile" >"$log" 2>&1 &
    local pid=$!
    LAN_PIDS+=("$pid")
    local _
    for _ in $(seq 200); do
        [ -s "$addrfile" ] && break
        lan_alive "$pid" || lan_fail "the bus of $name did not start: $(cat "$log")"
        sleep 0.025
    done
    [ -s "$addrfile" ] || lan_fail "the bus of $name did not report its address"
    local address
    address=$(head -n 1 "$addrfile")
    [[ $address == "unix:path=$socket"* ]] || lan_fail "the bus of $name listens on $address, not $socket"
    chmod 666 "$socket"
    LAN_PC_BUS[$name]=unix:path=$socket
    LAN_PC_BUS_PID[$name]=$pid

    # The recording loginctl and systemctl.
    mkdir -p "$dir/stubs"
    : >"$LAN_DIR/run/fallback-$name.calls"
    chmod 666 "$LAN_DIR/run/fallback-$name.calls"
    local tool
    for tool in loginctl systemctl; do
        printf '#!/bin/sh\n# Records the command line instead of acting on it.\nprintf "%%s\\n" "%s $*" >>"%s"\n' \
            "$tool" "$LAN_DIR/run/fallback-$name.calls" >"$dir/stubs/$tool"
        chmod 755 "$dir/stubs/$tool"
    done

    : >"$LAN_DIR/run/login1-$name.calls"
    lan_dbus_manager "$name" "$@"
    lan_say "PC $name has its bus (${LAN_PC_BUS[$name]}) with the stand-in login manager"
}

# lan_dbus_manager NAME [FAKELOGIN1-OPTION...]: (re)starts the PC's stand-in login manager with these
# options. The recorded calls are kept.
lan_dbus_manager() {
    local name=$1
    shift
    _lan_dbus_pc "$name"
    lan_dbus_stop_manager "$name"
    local log=$LAN_DIR/logs/fakelogin1-$name.log
    : >"$log"
    _lan_in_argv "$name"
    "${LAN_ARGV[@]}" env "DBUS_SYSTEM_BUS_ADDRESS=${LAN_PC_BUS[$name]}" "$FAKELOGIN1_BIN" \
        "$LAN_DIR/run/login1-$name.calls" "$@" >"$log" 2>&1 &
    local pid=$!
    LAN_PIDS+=("$pid")
    local _
    for _ in $(seq 400); do
        grep -q '^fakelogin1 ready' "$log" && break
        lan_alive "$pid" || lan_fail "the login manager of $name did not start: $(cat "$log")"
        sleep 0.025
    done
    grep -q '^fakelogin1 ready' "$log" || lan_fail "the login manager of $name did not get ready"
    LAN_PC_LOGIN1_PID[$name]=$pid
    lan_dbus_verify "$name"
}

# lan_dbus_stop_manager NAME: ends the PC's stand-in login manager (its bus stays), so that requests
# find no login manager.
lan_dbus_stop_manager() {
    local name=$1 _
    _lan_dbus_pc "$name"
    local pid=${LAN_PC_LOGIN1_PID[$name]:-}
    [ -n "$pid" ] || return 0
    lan_stop "$pid"
    LAN_PC_LOGIN1_PID[$name]=""
    for _ in $(seq 200); do
        [ -z "$(lan_dbus_owner_pid "$name")" ] && return 0
        sleep 0.025
    done
    lan_fail "org.freedesktop.login1 is still owned on the bus of $name"
}

# lan_dbus_send NAME DBUS-SEND-ARGUMENTS...: runs dbus-send as root inside the PC on the PC's bus
# (given explicitly, never the machine's).
lan_dbus_send() {
    local name=$1
    shift
    _lan_dbus_pc "$name"
    lan_in "$name" dbus-send "--bus=${LAN_PC_BUS[$name]}" "$@"
}

# lan_dbus_owner_pid NAME: the PID of the process owning org.freedesktop.login1 on the PC's bus; nothing
# when nobody owns it.
lan_dbus_owner_pid() {
    local reply
    reply=$(lan_dbus_send "$1" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.login1 2>/dev/null) || return 0
    awk '{print $NF}' <<<"$reply"
}

# lan_dbus_verify NAME: fails the test unless the PC's bus is this test's own and
# org.freedesktop.login1 on it belongs to the PC's stand-in.
lan_dbus_verify() {
    local name=$1
    _lan_dbus_pc "$name"
    [[ ${LAN_PC_BUS[$name]} == "unix:path=$LAN_DIR/pcs/$name/system_bus_socket" ]] ||
        lan_fail "the bus of $name is not the test's own: ${LAN_PC_BUS[$name]}"
    lan_alive "${LAN_PC_BUS_PID[$name]}" || lan_fail "the bus of $name has ended"
    local owner
    owner=$(lan_dbus_owner_pid "$name")
    if [ -z "${LAN_PC_LOGIN1_PID[$name]:-}" ] || [ "$owner" != "${LAN_PC_LOGIN1_PID[$name]}" ]; then
        lan_fail "org.freedesktop.login1 on the bus of $name is owned by '$owner', not the stand-in"
    fi
}

# lan_dbus_address NAME: the PC's bus address (unix:path=...).
lan_dbus_address() {
    _lan_dbus_pc "$1"
    echo "${LAN_PC_BUS[$1]}"
}

# lan_dbus_env NAME: LAN_DBUS_ENV = the assignments that give a program of the PC its bus and the
# recording loginctl/systemctl; pass them to lan_spawn, lan_start_tidings or lan_as.
lan_dbus_env() {
    _lan_dbus_pc "$1"
    LAN_DBUS_ENV=("DBUS_SYSTEM_BUS_ADDRESS=${LAN_PC_BUS[$1]}"
        "PATH=${LAN_PC_DIR[$1]}/stubs:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")
}

# lan_start_tidings_with_bus NAME [VAR=VALUE...]: lan_start_tidings on the PC's bus (see lan_dbus_env);
# sets LAN_PID and LAN_LOG.
lan_start_tidings_with_bus() {
    local name=$1
    shift
    lan_dbus_env "$name"
    lan_dbus_verify "$name"
    lan_start_tidings "$name" "${LAN_DBUS_ENV[@]}" "$@"
}

# lan_spawn_with_bus NAME [VAR=VALUE...]: lan_spawn on the PC's bus, without waiting.
lan_spawn_with_bus() {
    local name=$1
    shift
    lan_dbus_env "$name"
    lan_dbus_verify "$name"
    lan_spawn "$name" "${LAN_DBUS_ENV[@]}" "$@"
}

# lan_dbus_calls NAME: the calls the PC's stand-in login manager received, one a line, oldest first
# ("Reboot false", "PowerOff false", "GetSessionByPID 1234", "GetSession auto", "TerminateUser 1001",
# "Terminate").
lan_dbus_calls() {
    _lan_dbus_pc "$1"
    cat "$LAN_DIR/run/login1-$1.calls"
}

# lan_dbus_fallback_calls NAME: the loginctl/systemctl command lines programs of the PC ran, one a line
# ("systemctl reboot -i", "loginctl terminate-user 1001").
lan_dbus_fallback_calls() {
    _lan_dbus_pc "$1"
    cat "$LAN_DIR/run/fallback-$1.calls"
}

# lan_dbus_wait_call NAME LINE SECONDS: waits until the stand-in has recorded exactly LINE.
lan_dbus_wait_call() {
    local deadline=$((SECONDS + $3))
    while [ $SECONDS -lt "$deadline" ]; do
        lan_dbus_calls "$1" | grep -qxF -- "$2" && return 0
        sleep 0.05
    done
    return 1
}
