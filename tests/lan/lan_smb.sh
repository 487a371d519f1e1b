# shellcheck shell=bash
# A real file server for the virtual LAN: Samba's smbd on a PC of its own, its share mounted through
# FUSE (smbnetfs, with the client's default caching) on every PC that runs the programs, so that what
# one PC writes reaches the others through the server, late as a real share can be. Source after
# lanlib.sh. The server and the mounts come from the office share tool (smb-share.sh beside the
# repository, or SMB_SHARE_TOOL); its namespaces are the PCs' own.
#
#   lan_smb_require                 skips the test when the tool, smbd, smbnetfs or FUSE is missing
#   lan_smb_up SERVER PC...         smbd on SERVER (the first PC added, 10.77.0.1) sharing a copy of
#                                   the shared folder as it stands; the share mounted on each PC, whose
#                                   Tidings.ini then names its own mount. Afterwards lan_shared is the
#                                   server's folder behind the share (what the server's own disk holds)
#   lan_smb_path PC                 the share as PC sees it (its mount)
#   lan_smb_stop / lan_smb_start    stops smbd / starts it again (the mounts stay)
#   lan_smb_restart [SECONDS]       stops smbd, waits SECONDS (default 0), starts it again
#   lan_smb_down                    unmounts and stops the server (also run when the test ends)
#
# The FUSE client's options default to the kernel's and smbnetfs's own (attributes and names cached
# for a second); LAN_SMB_FUSE_OPTS replaces them.

LAN_SMB_TOOL=${SMB_SHARE_TOOL:-$(cd "$LAN_LIB_DIR/../../.." && pwd)/shared/tools/smb-share.sh}
declare -a LAN_SMB_CLIENTS=()
declare -A LAN_SMB_MOUNT=()
LAN_SMB_PREFIX=""

lan_smb_require() {
    [ -r "$LAN_SMB_TOOL" ] || lan_skip "the share tool is missing ($LAN_SMB_TOOL)"
    local tool
    for tool in smbnetfs fusermount nsenter mountpoint; do
        command -v "$tool" >/dev/null || lan_skip "$tool is not installed"
    done
    [ -x /usr/sbin/smbd ] || lan_skip "smbd is not installed"
    [ -c /dev/fuse ] || lan_skip "no FUSE device"
    # shellcheck source=/dev/null
    source "$LAN_SMB_TOOL"
}

lan_smb_up() {
    local server=$1
    shift
    [ "$(lan_pc_ip "$server")" = "$LAN_SUBNET.1" ] || lan_fail "the file server must be the first PC"
    LAN_SMB_PREFIX=tds$$
    export SMBT_PREFIX=$LAN_SMB_PREFIX SMBT_DIR=$LAN_DIR/smb SMBT_SUBNET=$LAN_SUBNET SMBT_SHARE=office
    export SMBT_SHARE_DIR=$LAN_DIR/smb/share SMBT_FUSE_OPTS=${LAN_SMB_FUSE_OPTS:-allow_other}
    mkdir -p "$SMBT_SHARE_DIR"
    cp -a "$(lan_shared)/." "$SMBT_SHARE_DIR/"
    # The tool finds namespaces by name: the PCs' namespaces get names for as long as the test runs.
    ip netns attach "$LAN_SMB_PREFIX-srv" "${LAN_PC_HOLDER[$server]}" || lan_fail "cannot name $server's namespace"
    trap _lan_smb_exit EXIT
    local pc n=0 path
    for pc in "$@"; do
        n=$((n + 1))
        ip netns attach "$LAN_SMB_PREFIX-c$n" "${LAN_PC_HOLDER[$pc]}" || lan_fail "cannot name $pc's namespace"
        LAN_SMB_CLIENTS+=("$pc")
    done
    _lan_smbt smbt_server_up || lan_fail "smbd did not start: $(tail -n 20 "$LAN_DIR/logs/smb.log")"
    n=0
    for pc in "$@"; do
        n=$((n + 1))
        path=$(smbt_mount "c$n" 2>>"$LAN_DIR/logs/smb.log") || lan_fail "the share did not mount on $pc"
        LAN_SMB_MOUNT[$pc]=$path
        printf '[DataPath]\r\nPath=%s\r\n' "$path" >"$(lan_pc_dir "$pc")/Tidings.ini"
    done
    lan_shared() { echo "$SMBT_SHARE_DIR"; }
    lan_say "file server $server ($LAN_SUBNET.1) shares $SMBT_SHARE_DIR, mounted on $*"
}

lan_smb_path() { echo "${LAN_SMB_MOUNT[$1]}"; }

lan_smb_restart() {
    lan_smb_stop
    sleep "${1:-0}"
    lan_smb_start
}

lan_smb_stop() { _lan_smbt smbt_server_down; }
lan_smb_start() { _lan_smbt smbt_server_up || lan_fail "smbd did not start again"; }

lan_smb_down() {
    [ -n "$LAN_SMB_PREFIX" ] || return 0
    local n
    for n in "${!LAN_SMB_CLIENTS[@]}"; do _lan_smbt smbt_umount "c$((n + 1))"; done
    _lan_smbt smbt_server_down
    for n in "${!LAN_SMB_CLIENTS[@]}"; do ip netns delete "$LAN_SMB_PREFIX-c$((n + 1))" 2>/dev/null; done
    ip netns delete "$LAN_SMB_PREFIX-srv" 2>/dev/null
    LAN_SMB_PREFIX=""
}

# _lan_smbt FUNCTION ARG...: runs a function of the share tool, which expects no errexit, logging to
# smb.log.
_lan_smbt() { (set +e; "$@") >>"$LAN_DIR/logs/smb.log" 2>&1; }

# The mounts go before lanlib ends every process in the PCs (their FUSE daemons among them).
_lan_smb_exit() {
    local rc=$?
    set +e
    lan_smb_down
    (exit "$rc")
    lan_teardown
}
