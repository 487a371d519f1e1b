# shellcheck shell=bash
# A virtual office LAN for end-to-end tests of the real programs.
#
# Every PC is a network namespace plus a UTS namespace (its own host name, so its own computer name),
# joined by a veth pair to a bridge that lives in the test's own network namespace. lan_init moves the
# test into a fresh network namespace first, so nothing any PC sends, broadcasts included, can reach a
# real network. Each PC has its own program folder with a copy of the program and its Tidings.ini, its
# own temporary folder (the single-instance lock lives there) and, optionally, its own Unix user, whose
# name is the login name the program sees. All PCs share one data folder.
#
# Usage in a test script:
#   source "$(dirname "$0")/lanlib.sh"
#   lan_init "$@"
#   lan_add_pc pc-alpha tdlan-maria
#   lan_start_tidings pc-alpha            # sets LAN_PID and LAN_LOG
#   ...
# Everything the test made is removed when the script exits, however it exits: the programs and helpers
# it started (by PID), every process left in a PC namespace, the namespaces, the bridge and the users.
#
# Environment read: TIDINGS_BIN (the Tidings program to copy into each PC), LAN_PROGRAM (what lan_spawn
# starts instead of the PC's copy, e.g. an installed "Tidings" found on the PATH), LAN_TIMEOUT (seconds to
# wait for a program to become resident, default 30), LAN_KEEP=1 (keep the test folder for inspection).
# Exit code 77 means "skipped" (not root, or a tool is missing).

LAN_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
LAN_PORT=${LAN_PORT:-5891}
LAN_TIMEOUT=${LAN_TIMEOUT:-30}
LAN_SUBNET=10.77.0
LAN_USER_MARK="Tidings LAN test user"

declare -a LAN_PIDS=()      # every process started in the background, in start order
declare -a LAN_HOLDERS=()   # the processes that keep the PC namespaces alive
declare -a LAN_NETNS=()     # network namespace ids of the PCs
declare -a LAN_VETHS=()     # bridge-side ends of the PCs' links
declare -a LAN_USERS=()     # Unix users this test created
declare -a LAN_PC_NAMES=()
declare -A LAN_PC_HOLDER=() LAN_PC_IP=() LAN_PC_LOGIN=() LAN_PC_DIR=() LAN_PC_DISPLAY=()
LAN_DIR=""
LAN_BRIDGE=""
LAN_PID=""
LAN_LOG=""
LAN_STATUS=""
LAN_SPAWNED=0

lan_say() { printf '[lan %s] %s\n' "$(date +%T.%3N)" "$*" >&2; }
lan_skip() {
    echo "SKIP: $*" >&2
    exit 77
}
lan_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The system's python3 (a per-user python3 elsewhere on PATH may not run inside the PCs).
if [ -x /usr/bin/python3 ]; then LAN_PY=/usr/bin/python3; else LAN_PY=$(command -v python3 || echo python3); fi
lan_python() { "$LAN_PY" "$@"; }

# ---- the test's own network ------------------------------------------------------------------------

# lan_init "$@": checks the machine, moves the test into its own network namespace (re-running the
# script there), makes the test folder, the shared folder and the bridge, and arms the teardown.
lan_init() {
    [ "$(id -u)" -eq 0 ] || lan_skip "the LAN tests need root (namespaces, a bridge, Unix users)"
    # Root of a user namespace cannot add Unix users.
    local _inside outside _count
    read -r _inside outside _count </proc/self/uid_map
    [ "$outside" = 0 ] || lan_skip "the LAN tests need the machine's root, not root of a user namespace"
    local tool
    for tool in ip unshare nsenter setpriv useradd userdel flock; do
        command -v "$tool" >/dev/null || lan_skip "$tool is not installed"
    done
    lan_python -c 'import socket' 2>/dev/null || lan_skip "python3 is not installed"
    [ -x "${TIDINGS_BIN:-}" ] ||
        lan_fail "TIDINGS_BIN does not name the built Tidings program (${TIDINGS_BIN:-unset})"

    # The PID stays the same across exec, so this marks "already in a namespace of our own".
    if [ "${LAN_OWN_NETNS:-}" != "$$" ]; then
        export LAN_OWN_NETNS=$$
        exec unshare --net -- "$BASH" "$0" "$@"
    fi
    ip link set lo up
    if ip -o link show | awk -F': ' '$2 != "lo"' | grep -q .; then
        lan_fail "not in a network namespace of this test's own"
    fi

    LAN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tidings-lan.XXXXXX")
    chmod 755 "$LAN_DIR"
    mkdir -p "$LAN_DIR/pcs" "$LAN_DIR/logs" "$LAN_DIR/run"
    trap lan_teardown EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP

    LAN_BRIDGE=tdbr$$
    ip link add "$LAN_BRIDGE" type bridge || lan_fail "cannot create bridge $LAN_BRIDGE"
    ip link set "$LAN_BRIDGE" up

    local shared=$LAN_DIR/shared
    mkdir -p "$shared/Messages"
    chmod 1777 "$shared" "$shared/Messages"
    printf '[WinSock]\r\nPort=%s\r\n[Profile]\r\nType=login\r\n' "$LAN_PORT" >"$shared/TidingsSys.ini"
    chmod 666 "$shared/TidingsSys.ini"
    lan_say "test folder $LAN_DIR, bridge $LAN_BRIDGE"
}

# lan_shared: the shared data folder (with Messages/ and TidingsSys.ini).
lan_shared() { echo "$LAN_DIR/shared"; }

# lan_set_ini FILE SECTION KEY VALUE: sets one entry of a settings file, keeping the others and CRLF
# line ends. An empty VALUE leaves "Key=".
lan_set_ini() {
    lan_python - "$@" <<'EOF'
import sys
path, section, key, value = sys.argv[1:5]
try:
    lines = open(path, "rb").read().decode("cp1252").replace("\r\n", "\n").split("\n")
except FileNotFoundError:
    lines = []
lines = [l for l in lines if l != ""]
out, cur, done = [], None, False
for l in lines:
    s = l.strip()
    if s.startswith("[") and s.endswith("]"):
        if cur == section.lower() and not done:
            out.append(f"{key}={value}")
            done = True
        cur = s[1:-1].strip().lower()
    elif cur == section.lower() and "=" in l and l.split("=", 1)[0].strip().lower() == key.lower():
        if not done:
            out.append(f"{key}={value}")
            done = True
        continue
    out.append(l)
if not done:
    if cur != section.lower():
        out.append(f"[{section}]")
    out.append(f"{key}={value}")
open(path, "wb").write(("\r\n".join(out) + "\r\n").encode("cp1252"))
EOF
}

# ---- PCs -------------------------------------------------------------------------------------------

# lan_add_pc NAME [LOGIN]: a PC with host name NAME at 10.77.0.N (N = 1, 2, ... in order of adding), its
# program folder $LAN_DIR/pcs/NAME (a copy of the program, Tidings.ini naming the shared folder), and
# the Unix user LOGIN (created here, removed at the end) that its programs run as; root without LOGIN.
lan_add_pc() {
    local name=$1 login=${2:-}
    [[ $name =~ ^[a-z0-9][a-z0-9-]{0,62}$ ]] || lan_fail "bad PC name '$name'"
    [ -z "${LAN_PC_HOLDER[$name]:-}" ] || lan_fail "PC $name exists already"
    local n=$((${#LAN_PC_NAMES[@]} + 1))
    [ "$n" -le 250 ] || lan_fail "too many PCs"

    # The holder keeps the namespaces alive; it dies with the test even if the test is killed.
    setpriv --pdeathsig KILL -- unshare --net --uts -- sleep infinity &
    local holder=$!
    local own
    own=$(readlink /proc/self/ns/net)
    local i
    for i in $(seq 100); do
        [ "$(readlink "/proc/$holder/ns/net" 2>/dev/null)" != "$own" ] && break
        sleep 0.02
    done
    local netns
    netns=$(readlink "/proc/$holder/ns/net") || lan_fail "namespace holder for $name died"
    [ "$netns" != "$own" ] || lan_fail "no namespace for $name"
    LAN_HOLDERS+=("$holder")
    LAN_NETNS+=("$netns")
    LAN_PC_NAMES+=("$name")
    LAN_PC_HOLDER[$name]=$holder

    nsenter -t "$holder" -u -- hostname "$name"
    local veth=tv$$n$n
    ip link add "$veth" type veth peer name eth0 netns "$holder" || lan_fail "cannot link $name"
    LAN_VETHS+=("$veth")
    ip link set "$veth" master "$LAN_BRIDGE" up
    local ip=$LAN_SUBNET.$n
    nsenter -t "$holder" -n -- sh -c "ip link set lo up && ip addr add $ip/24 dev eth0 && ip link set eth0 up &&
        ip route add default dev eth0" || lan_fail "cannot configure the network of $name"
    LAN_PC_IP[$name]=$ip

    local dir=$LAN_DIR/pcs/$name
    mkdir -p "$dir/home" "$dir/tmp" "$dir/run"
    chmod 755 "$dir"
    chmod 700 "$dir/run"
    chmod 1777 "$dir/tmp"
    cp "$TIDINGS_BIN" "$dir/Tidings"
    chmod 755 "$dir/Tidings"
    printf '[DataPath]\r\nPath=%s\r\n' "$(lan_shared)" >"$dir/Tidings.ini"
    LAN_PC_DIR[$name]=$dir

    # No virtual PC may ever reach the power actions of the machine: power tools on its PATH only
    # record their command line (lan_dbus.sh replaces them with the same kind of recorder).
    mkdir -p "$dir/stubs" "$LAN_DIR/run"
    local tool
    for tool in loginctl systemctl shutdown reboot poweroff halt; do
        printf '#!/bin/sh\nprintf "%%s\\n" "%s $*" >>"%s"\n' "$tool" "$LAN_DIR/run/fallback-$name.calls" \
            >"$dir/stubs/$tool"
        chmod 755 "$dir/stubs/$tool"
    done

    if [ -n "$login" ]; then
        lan_user "$login" "$dir/home"
        chown "$login:" "$dir/home" "$dir/run"
    else
        login=root
    fi
    LAN_PC_LOGIN[$name]=$login
    lan_say "PC $name at $ip, login $login"
}

# lan_user LOGIN HOME: creates the Unix user LOGIN, to be removed at the end. A user of that name left
# behind by an earlier interrupted test run is taken over; any other existing user is an error, since
# removing it afterwards would harm the machine.
lan_user() {
    local login=$1 home=$2
    if getent passwd "$login" >/dev/null; then
        [ "$(getent passwd "$login" | cut -d: -f5)" = "$LAN_USER_MARK" ] ||
            lan_fail "user $login exists on this machine and was not made by a test; choose another login"
    else
        flock /tmp/tidings-lan-users.lock useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin \
            --comment "$LAN_USER_MARK" --user-group "$login" || lan_fail "cannot create user $login"
    fi
    LAN_USERS+=("$login")
}

lan_pc_ip() { echo "${LAN_PC_IP[$1]}"; }
lan_pc_dir() { echo "${LAN_PC_DIR[$1]}"; }
lan_pc_login() { echo "${LAN_PC_LOGIN[$1]}"; }

# The command prefixes that enter a PC. Background processes are started as one simple command, so that
# the test's shell is their parent and PR_SET_PDEATHSIG ends them if the test is killed.
declare -a LAN_ARGV=()

# _lan_in_argv NAME: LAN_ARGV = the prefix that runs a command as root inside the PC's namespaces.
_lan_in_argv() {
    local holder=${LAN_PC_HOLDER[$1]:-}
    [ -n "$holder" ] || lan_fail "no PC $1"
    LAN_ARGV=(nsenter -t "$holder" -n -u -- setpriv --pdeathsig KILL --)
}

# _lan_as_argv NAME [VAR=VALUE...]: LAN_ARGV = the prefix that runs a command inside the PC as its
# user, in a clean environment like a desktop session's (home, temporary and runtime folders of the PC,
# the display of lan_xvfb if there is one, else the offscreen platform), plus the given assignments.
_lan_as_argv() {
    local name=$1
    shift
    local holder=${LAN_PC_HOLDER[$name]:-}
    [ -n "$holder" ] || lan_fail "no PC $name"
    local login=${LAN_PC_LOGIN[$name]} dir=${LAN_PC_DIR[$name]}
    # The system bus of a PC is its own private one (lan_dbus.sh) or none at all, never the machine's.
    local -a envs=("PATH=$dir/stubs:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin" "HOME=$dir/home" "USER=$login"
        "LOGNAME=$login" "TMPDIR=$dir/tmp" "XDG_RUNTIME_DIR=$dir/run" LANG=C.UTF-8 LC_ALL=C.UTF-8
        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/no_system_bus")
    if [ -n "${LAN_PC_DISPLAY[$name]:-}" ]; then
        envs+=(QT_QPA_PLATFORM=xcb "DISPLAY=${LAN_PC_DISPLAY[$name]}")
    else
        envs+=(QT_QPA_PLATFORM=offscreen)
    fi
    envs+=("$@")
    local -a who=()
    [ "$login" = root ] || who=(--reuid "$login" --regid "$login" --init-groups)
    # The death signal is set after the change of user, which would clear it.
    LAN_ARGV=(nsenter -t "$holder" -n -u -- setpriv "${who[@]}" -- setpriv --pdeathsig KILL -- env -i "${envs[@]}")
}

# lan_in NAME COMMAND...: runs COMMAND as root inside the PC's namespaces.
lan_in() {
    _lan_in_argv "$1"
    shift
    "${LAN_ARGV[@]}" "$@"
}

# lan_as NAME [VAR=VALUE...] -- COMMAND...: runs COMMAND inside the PC as its user (see _lan_as_argv).
lan_as() {
    local name=$1
    shift
    local -a envs=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        envs+=("$1")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    _lan_as_argv "$name" "${envs[@]}"
    "${LAN_ARGV[@]}" "$@"
}

# ---- the program -----------------------------------------------------------------------------------

# lan_spawn NAME [VAR=VALUE...]: starts the PC's copy of Tidings in the background without waiting.
# Sets LAN_PID and LAN_LOG (its standard output and error).
lan_spawn() {
    local name=$1
    shift
    LAN_SPAWNED=$((LAN_SPAWNED + 1))
    LAN_LOG=$LAN_DIR/logs/$name-$LAN_SPAWNED.log
    _lan_as_argv "$name" "$@"
    "${LAN_ARGV[@]}" "${LAN_PROGRAM:-${LAN_PC_DIR[$name]}/Tidings}" >"$LAN_LOG" 2>&1 &
    LAN_PID=$!
    LAN_PIDS+=("$LAN_PID")
}

# lan_start_tidings NAME [VAR=VALUE...]: starts Tidings on the PC and waits until it reports that it is
# resident (LAN_TIMEOUT seconds at most). Sets LAN_PID and LAN_LOG; fails the test if it does not.
lan_start_tidings() {
    local name=$1
    lan_spawn "$@"
    lan_wait_resident "$LAN_PID" "$LAN_LOG" "$LAN_TIMEOUT" ||
        lan_fail "Tidings on $name did not become resident (log $LAN_LOG): $(tail -n 20 "$LAN_LOG")"
    lan_say "Tidings on $name resident (pid $LAN_PID)"
}

# lan_wait_resident PID LOG SECONDS: 0 once LOG holds the resident line; 1 when the process ended first
# or the time ran out.
lan_wait_resident() {
    local pid=$1 log=$2 limit=$3
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -lt "$deadline" ]; do
        grep -q 'Tidings is resident' "$log" 2>/dev/null && return 0
        lan_alive "$pid" || {
            grep -q 'Tidings is resident' "$log" 2>/dev/null
            return
        }
        sleep 0.05
    done
    return 1
}

# lan_alive PID: true while the process runs (a finished child not yet reaped counts as ended).
lan_alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# lan_wait_exit PID SECONDS: 0 when the process ended within the time, its exit status in LAN_STATUS
# (128+signal when killed); 1 when it still runs.
lan_wait_exit() {
    local pid=$1 limit=$2
    local deadline=$((SECONDS + limit))
    while lan_alive "$pid"; do
        [ $SECONDS -lt "$deadline" ] || return 1
        sleep 0.05
    done
    LAN_STATUS=0
    wait "$pid" 2>/dev/null || LAN_STATUS=$?
    return 0
}

# lan_stop PID: ends a process this test started: TERM, then KILL after 3 s.
lan_stop() {
    local pid=$1
    if lan_alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        lan_wait_exit "$pid" 3 && return 0
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

# lan_port_bound NAME PORT [PID]: true when a socket on the PC (of process PID, if given) is bound to
# UDP PORT.
lan_port_bound() {
    local hex inodes=""
    hex=$(printf '%04X' "$2")
    if [ -n "${3:-}" ]; then
        inodes=$(find "/proc/$3/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n' | paste -sd,)
        [ -n "$inodes" ] || return 1
    fi
    lan_in "$1" awk -v p=":$hex" -v inodes="$inodes" 'BEGIN { n = split(inodes, list, ","); for (i = 1; i <= n; i++) own[list[i]] = 1 }
        NR > 1 && substr($2, length($2) - 4) == p && (inodes == "" || ($10 in own)) { found = 1 }
        END { exit !found }' /proc/net/udp
}

# ---- datagrams -------------------------------------------------------------------------------------

# lan_send NAME TEXT [PORT]: broadcasts TEXT (Windows-1252) from the PC to 255.255.255.255:PORT.
lan_send() { lan_in "$1" "$LAN_PY" "$LAN_LIB_DIR/udpsend.py" \
    "${3:-$LAN_PORT}" --text "$2"; }
# lan_send_hex NAME HEX [PORT]: the same for raw bytes given in hex ("" sends an empty datagram).
lan_send_hex() { lan_in "$1" "$LAN_PY" "$LAN_LIB_DIR/udpsend.py" \
    "${3:-$LAN_PORT}" --hex "$2"; }

# lan_send_hex_lines NAME FILE [PORT]: one datagram per line of FILE (payloads in hex), in order.
lan_send_hex_lines() { lan_in "$1" "$LAN_PY" "$LAN_LIB_DIR/udpsend.py" "${3:-$LAN_PORT}" --hex-lines "$2"; }

# lan_capture NAME PORT FILE: records every datagram reaching UDP PORT on the PC into FILE, one line
# each: source address, source port, destination address, length, payload hex (tab separated).
# Returns once the listener is ready; sets LAN_PID to the listener.
lan_capture() {
    local name=$1 port=$2 file=$3
    local ready=$LAN_DIR/run/capture-$name-$port-$RANDOM.ready
    : >"$file"
    _lan_in_argv "$name"
    "${LAN_ARGV[@]}" "$LAN_PY" "$LAN_LIB_DIR/udpcapture.py" "$port" "$file" "$ready" \
        2>>"$LAN_DIR/logs/capture-$name.log" &
    LAN_PID=$!
    LAN_PIDS+=("$LAN_PID")
    local i
    for i in $(seq 200); do
        [ -e "$ready" ] && return 0
        lan_alive "$LAN_PID" || break
        sleep 0.02
    done
    lan_fail "capture on $name port $port did not start: $(cat "$LAN_DIR/logs/capture-$name.log")"
}

# lan_hex TEXT: TEXT as Windows-1252 bytes in lower-case hex, as capture files show payloads.
lan_hex() { lan_python -c 'import sys; print(sys.argv[1].encode("cp1252", "replace").hex())' "$1"; }

# lan_captured FILE SOURCE PAYLOAD-HEX: the number of captured datagrams from SOURCE (an address, or
# "*" for any) carrying exactly that payload.
lan_captured() {
    awk -F'\t' -v src="$2" -v hex="$3" '($1 == src || src == "*") && $5 == hex { n++ } END { print n + 0 }' "$1"
}

# lan_captured_from FILE SOURCE: the number of captured datagrams from SOURCE, whatever their payload.
lan_captured_from() { awk -F'\t' -v src="$2" '$1 == src { n++ } END { print n + 0 }' "$1"; }

# lan_wait_captured FILE SOURCE PAYLOAD-HEX SECONDS: waits until such a datagram has been captured.
lan_wait_captured() {
    local deadline=$((SECONDS + $4))
    while [ $SECONDS -lt "$deadline" ]; do
        [ "$(lan_captured "$1" "$2" "$3")" -gt 0 ] && return 0
        sleep 0.05
    done
    return 1
}

# ---- records of the shared folder ------------------------------------------------------------------

# lan_field TEXT WIDTH: TEXT in Windows-1252, cut or padded with blanks to WIDTH bytes.
lan_field() {
    local bytes
    bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t CP1252//TRANSLIT 2>/dev/null) || bytes=$1
    LC_ALL=C printf "%-$2.$2s" "$bytes"
}

# lan_put_record FILE N LENGTH BYTES: writes record N (1-based) of a fixed-record file in place; slots
# before it that the file does not hold yet become blank records.
lan_put_record() {
    local file=$1 n=$2 length=$3 bytes=$4
    [ -e "$file" ] || : >"$file"
    local have
    have=$(($(stat -c %s "$file") / length))
    while [ "$have" -lt $((n - 1)) ]; do
        LC_ALL=C printf "%-$((length - 1))s\r" "" >>"$file"
        have=$((have + 1))
    done
    LC_ALL=C printf '%s' "$bytes" | dd of="$file" bs="$length" seek=$((n - 1)) conv=notrunc status=none
    chmod 666 "$file"
}

# lan_usr_rec N LOGIN [field=value...]: writes the 147-byte profile record N of TidingsUsr.dat.
# Fields and defaults: mode=c (a: administrator), notify=p (p: pop up, f: flash), groups=xooooooooooooooo,
# insend=y, desc=LOGIN, snd=g, wav=Tidings.wav, font=10, color=0, bold=f, italic=f.
lan_usr_rec() {
    local n=$1 login=$2
    shift 2
    local -A f=([mode]=c [notify]=p [groups]=xooooooooooooooo [insend]=y [desc]=$login [snd]=g
        [wav]=Tidings.wav [font]=10 [color]=0 [bold]=f [italic]=f)
    local kv
    for kv in "$@"; do
        [[ $kv == *=* ]] || lan_fail "lan_usr_rec: $kv is not field=value"
        f[${kv%%=*}]=${kv#*=}
    done
    local rec
    rec=$(printf '%03d' "$n")$(lan_field "${f[mode]}" 1)$(lan_field "${f[notify]}" 1)$(lan_field "${f[groups]}" 16)
    rec+=$(lan_field "${f[insend]}" 1)" "$(lan_field "$login" 24)$(lan_field "${f[desc]}" 40)
    rec+=$(lan_field "${f[snd]}" 1)$(lan_field "${f[wav]}" 16)$(lan_field "${f[font]}" 2)
    rec+=$(lan_field "${f[color]}" 8)$(lan_field "${f[bold]}" 1)$(lan_field "${f[italic]}" 1)
    rec+=$(lan_field "" 30)$'\r'
    lan_put_record "$(lan_shared)/TidingsUsr.dat" "$n" 147 "$rec"
}

# lan_grp_rec N NAME: writes the 23-byte record of group N (1..16) of TidingsGrp.dat.
lan_grp_rec() {
    local rec
    rec=$(printf '%02d' "$1")$(lan_field "$2" 20)$'\r'
    lan_put_record "$(lan_shared)/TidingsGrp.dat" "$1" 23 "$rec"
}

# lan_grp_table [NAME...]: writes all sixteen group records, group i named by the i-th argument.
lan_grp_table() {
    local i names=("$@")
    for i in $(seq 16); do
        lan_grp_rec "$i" "${names[$((i - 1))]:-}"
    done
}

# ---- screens ---------------------------------------------------------------------------------------

# lan_xvfb NAME: gives the PC a virtual screen (Xvfb, no TCP); programs started afterwards on that PC
# use it instead of the offscreen platform. Skips the test when Xvfb is not installed.
lan_xvfb() {
    local name=$1
    command -v Xvfb >/dev/null || lan_skip "Xvfb is not installed"
    local fdfile=$LAN_DIR/run/xvfb-$name.display
    : >"$fdfile"
    _lan_in_argv "$name"
    "${LAN_ARGV[@]}" Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$fdfile" \
        >"$LAN_DIR/logs/xvfb-$name.log" 2>&1 &
    LAN_PID=$!
    LAN_PIDS+=("$LAN_PID")
    local i
    for i in $(seq 200); do
        [ -s "$fdfile" ] && break
        lan_alive "$LAN_PID" || lan_fail "Xvfb on $name did not start: $(cat "$LAN_DIR/logs/xvfb-$name.log")"
        sleep 0.05
    done
    [ -s "$fdfile" ] || lan_fail "Xvfb on $name did not report its display"
    LAN_PC_DISPLAY[$name]=:$(head -n 1 "$fdfile")
    lan_say "PC $name has display ${LAN_PC_DISPLAY[$name]}"
}

# lan_x NAME COMMAND...: runs an X client (xdotool, import, ...) as root against the PC's screen.
lan_x() {
    local name=$1
    shift
    [ -n "${LAN_PC_DISPLAY[$name]:-}" ] || lan_fail "PC $name has no screen"
    lan_in "$name" env "DISPLAY=${LAN_PC_DISPLAY[$name]}" "$@"
}

# lan_screenshot NAME FILE: the PC's whole screen as an image.
lan_screenshot() { lan_x "$1" import -window root "$2"; }

# lan_wait_window NAME TITLE SECONDS [PID]: the id of the first visible window whose title matches TITLE
# (a regular expression), of process PID if given, waiting up to SECONDS for it to appear. Returns 1
# when none appears.
lan_wait_window() {
    local deadline=$((SECONDS + $3)) id
    local -a which=(--onlyvisible)
    [ -n "${4:-}" ] && which+=(--all --pid "$4")
    which+=(--name "$2")
    while [ $SECONDS -lt "$deadline" ]; do
        id=$(lan_x "$1" xdotool search "${which[@]}" 2>/dev/null | head -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# lan_press NAME WINDOW KEY...: gives the window the keyboard focus and presses the keys (xdotool names,
# such as Return or alt+o), as a user would.
lan_press() {
    local name=$1 window=$2
    shift 2
    lan_x "$name" xdotool windowfocus --sync "$window" key --clearmodifiers "$@"
}

# ---- the end ---------------------------------------------------------------------------------------

lan_teardown() {
    local rc=$?
    set +e
    trap - EXIT INT TERM HUP
    local pid i
    # The processes this test started, newest first.
    for ((i = ${#LAN_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${LAN_PIDS[$i]}
        lan_alive "$pid" && kill -TERM "$pid" 2>/dev/null
    done
    for pid in "${LAN_PIDS[@]}"; do
        lan_wait_exit "$pid" 3 || {
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        }
    done
    # Whatever those left running inside the PCs (started programs, commands they ran).
    if [ ${#LAN_NETNS[@]} -gt 0 ]; then
        local p ns holder skip
        for p in /proc/[0-9]*; do
            pid=${p#/proc/}
            ns=$(readlink "$p/ns/net" 2>/dev/null) || continue
            skip=1
            for i in "${LAN_NETNS[@]}"; do [ "$ns" = "$i" ] && skip=0; done
            for holder in "${LAN_HOLDERS[@]}"; do [ "$pid" = "$holder" ] && skip=1; done
            [ "$skip" = 0 ] && kill -KILL "$pid" 2>/dev/null
        done
    fi
    for pid in "${LAN_HOLDERS[@]}"; do
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for i in "${LAN_VETHS[@]}"; do ip link del "$i" 2>/dev/null; done
    [ -n "$LAN_BRIDGE" ] && ip link del "$LAN_BRIDGE" 2>/dev/null
    local login
    for login in "${LAN_USERS[@]}"; do
        for i in 1 2 3 4 5; do
            flock /tmp/tidings-lan-users.lock userdel "$login" 2>/dev/null && break
            getent passwd "$login" >/dev/null || break
            sleep 0.5
        done
        getent passwd "$login" >/dev/null && echo "lan: could not remove user $login" >&2
    done
    if [ -n "$LAN_DIR" ] && [ -d "$LAN_DIR" ]; then
        if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then
            local log
            for log in "$LAN_DIR"/logs/*.log; do
                [ -s "$log" ] || continue
                echo "---- $(basename "$log") (last lines)" >&2
                tail -n 30 "$log" >&2
            done
        fi
        if [ "${LAN_KEEP:-0}" = 1 ]; then
            echo "lan: kept $LAN_DIR" >&2
        else
            rm -rf "$LAN_DIR"
        fi
    fi
    exit "$rc"
}

# ---- the scheduler ---------------------------------------------------------------------------------

# lan_spawn_scheduler NAME [VAR=VALUE...]: copies TidingsSch ($TIDINGSSCH_BIN) and its TidingsSch.ini
# into the PC's folder and starts it there in the background without waiting; the assignments go into
# its environment (a fake clock: LD_PRELOAD=<libfaketime.so.1> "FAKETIME=@2026-07-04 09:29:55", which
# starts the clock at that moment and lets it run). Sets LAN_PID (the scheduler's own) and LAN_LOG; a
# scheduler that starts logs a line beginning "TidingsSch is resident".
lan_spawn_scheduler() {
    local name=$1
    shift
    local dir=${LAN_PC_DIR[$name]:-}
    [ -n "$dir" ] || lan_fail "no PC $name"
    [ -x "${TIDINGSSCH_BIN:-}" ] || lan_fail "TIDINGSSCH_BIN does not name the built TidingsSch (${TIDINGSSCH_BIN:-unset})"
    install -m 755 "$TIDINGSSCH_BIN" "$dir/TidingsSch"
    printf '[DataPath]\r\nPath=%s\r\n' "$(lan_shared)" >"$dir/TidingsSch.ini"
    LAN_SPAWNED=$((LAN_SPAWNED + 1))
    LAN_LOG=$LAN_DIR/logs/$name-sch-$LAN_SPAWNED.log
    _lan_as_argv "$name" "$@"
    "${LAN_ARGV[@]}" "$dir/TidingsSch" >"$LAN_LOG" 2>&1 &
    LAN_PID=$!
    LAN_PIDS+=("$LAN_PID")
}
