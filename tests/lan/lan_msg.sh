# shellcheck shell=bash
# Messages on the virtual LAN: message files in the shared folder, and waiting for what the clients
# report in their logs. Source after lanlib.sh.
#
#   lan_msg_rtf FILE [TEXT]             a small RTF message file in the shared Messages folder
#   lan_wait_log LOG TEXT SECONDS [PID] waits for a line starting with TEXT
#   lan_log_count LOG TEXT              lines starting with TEXT
#   lan_listed LOG FILE                 how often the client listed FILE
#   lan_wait_listed / lan_wait_shown    the same, waiting
#   lan_wait_loaded LOG FILE SECONDS    waits until the client showed FILE or reported it unreadable
#   lan_fence FROM ID LOG [ID LOG...]   a message to each user ID from PC FROM, waited for in each LOG;
#                                       afterwards every earlier datagram from FROM has been handled
#
# The clients handle the datagrams of one sender in the order they were sent, so a test that expects a
# client NOT to list something sends its datagram, then a fence: once the client has listed the fence's
# message, whatever it did with the earlier datagram is in its log.

LAN_FENCES=0

# lan_msg_rtf FILE [TEXT]: writes Messages/FILE as a small RTF document holding TEXT (FILE by default),
# readable by every PC's user.
lan_msg_rtf() {
    local file=$1 text=${2:-$1}
    local path
    path=$(lan_shared)/Messages/$file
    printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %s\\par}' "$text" >"$path"
    chmod 644 "$path"
}

# lan_log_count LOG TEXT: the number of lines of LOG that start with TEXT (compared literally).
lan_log_count() {
    awk -v t="$2" 'index($0, t) == 1 { n++ } END { print n + 0 }' "$1" 2>/dev/null || echo 0
}

# lan_wait_log LOG TEXT SECONDS [PID]: 0 once LOG holds a line starting with TEXT; 1 when the time ran
# out or the process PID ended first (its log is then read once more).
lan_wait_log() {
    local log=$1 text=$2 limit=$3 pid=${4:-}
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -lt "$deadline" ]; do
        [ "$(lan_log_count "$log" "$text")" -gt 0 ] && return 0
        if [ -n "$pid" ] && ! lan_alive "$pid"; then
            [ "$(lan_log_count "$log" "$text")" -gt 0 ]
            return
        fi
        sleep 0.05
    done
    return 1
}

# lan_listed LOG FILE: how many times the client listed message FILE.
lan_listed() { lan_log_count "$1" "Tidings listed message $2 from "; }

# lan_wait_listed LOG FILE SECONDS [PID] / lan_wait_shown LOG FILE SECONDS [PID]
lan_wait_listed() { lan_wait_log "$1" "Tidings listed message $2 from " "$3" "${4:-}"; }
lan_wait_shown() { lan_wait_log "$1" "Tidings showed message $2" "$3" "${4:-}"; }

# lan_wait_loaded LOG FILE SECONDS [PID]: 0 once the client showed FILE or reported that it could not
# load it; 1 when neither happened in time (or PID ended first).
lan_wait_loaded() {
    local log=$1 file=$2 limit=$3 pid=${4:-}
    local deadline=$((SECONDS + limit))
    while :; do
        [ "$(lan_log_count "$log" "Tidings showed message $file")" -gt 0 ] && return 0
        [ "$(lan_log_count "$log" "Tidings could not load message $file")" -gt 0 ] && return 0
        [ $SECONDS -lt "$deadline" ] || return 1
        if [ -n "$pid" ] && ! lan_alive "$pid"; then
            lan_wait_loaded "$log" "$file" 0
            return
        fi
        sleep 0.05
    done
}

# lan_fence FROM ID LOG [ID LOG...]: sends "usr|ID|fence|FILE" from PC FROM to each user ID (one new
# message file per fence) and waits until each LOG has listed it. Fails the test when one does not.
lan_fence() {
    local from=$1
    shift
    LAN_FENCES=$((LAN_FENCES + 1))
    local file
    file=fence-$LAN_FENCES.rtf
    lan_msg_rtf "$file"
    local -a ids=() logs=()
    while [ $# -ge 2 ]; do
        ids+=("$1")
        logs+=("$2")
        shift 2
    done
    local i
    for i in "${!ids[@]}"; do
        lan_send "$from" "usr|${ids[$i]}|fence|$file"
    done
    for i in "${!ids[@]}"; do
        lan_wait_listed "${logs[$i]}" "$file" 10 ||
            lan_fail "the client of ${ids[$i]} did not list $file: $(tail -n 20 "${logs[$i]}")"
    done
}
