#!/usr/bin/env bash
# The shared settings file seen missing for a moment. Some share clients replace a file by deleting it
# and renaming a new one into place; a program that reads it in between must not take that moment for
# "no settings" and write defaults over the file. Another program here replaces TidingsSys.ini in a
# loop (delete, a few milliseconds, rename) while four PCs start their clients again and again: every
# client reads the settings as stored (its user id from the computer name, the office's own port, on
# which it then hears a message), and nothing but the replacing program ever writes the file.
set -euo pipefail
export LAN_PORT=5977 # not the default port: a client that fell back to defaults would not hear
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

ini=$(lan_shared)/TidingsSys.ini
lan_set_ini "$ini" Profile Type computer
lan_set_ini "$ini" Signature Type computer
lan_set_ini "$ini" Messages ShowRecent True
lan_set_ini "$ini" Messages Missed True
lan_set_ini "$ini" MsgRetention Days 30
lan_set_ini "$ini" Time Format 24hr
printf '; kept as it is\r\n' >>"$ini"
cp "$ini" "$LAN_DIR/stored.ini"
pcs=(pc-rs-1 pc-rs-2 pc-rs-3 pc-rs-4)
for i in "${!pcs[@]}"; do
    lan_usr_rec $((i + 1)) "${pcs[$i]}" wav=None
    lan_add_pc "${pcs[$i]}"
done
lan_add_pc pc-rs-send

# The replacing program: before each replacement it notes any content that is not what it wrote.
"$LAN_PY" - "$ini" "$LAN_DIR/stored.ini" "$LAN_DIR/replacer.out" <<'EOF' &
import os, random, signal, sys, time
target, stored_path, out = sys.argv[1:4]
stored = open(stored_path, "rb").read()
cycles = 0
stop = []
signal.signal(signal.SIGTERM, lambda *_: stop.append(True))  # ends after a whole replacement
with open(out, "w", buffering=1) as report:
    while not stop:
        try:
            now = open(target, "rb").read()
            if now != stored:
                report.write("changed: %r\n" % now)
        except FileNotFoundError:
            report.write("missing when it should be there\n")
        with open(target + ".new", "wb") as f:
            f.write(stored)
        os.unlink(target)
        time.sleep(random.uniform(0.001, 0.005))
        os.rename(target + ".new", target)
        cycles += 1
        report.write("cycles %d\n" % cycles)
        time.sleep(random.uniform(0.02, 0.05))
EOF
replacer=$!
LAN_PIDS+=("$replacer")

# At least five rounds, and on until the file has been replaced 50 times (a fast machine starts four
# clients before the replacer has gone round that often).
replaced() { awk '/^cycles/ { n = $2 } END { print n + 0 }' "$LAN_DIR/replacer.out"; }
round=0
while [ "$round" -lt 5 ] || { [ "$(replaced)" -lt 50 ] && [ "$round" -lt 40 ]; }; do
    round=$((round + 1))
    declare -A pid=() log=()
    for pc in "${pcs[@]}"; do
        lan_spawn "$pc"
        pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
    done
    for pc in "${pcs[@]}"; do
        lan_wait_resident "${pid[$pc]}" "${log[$pc]}" "$LAN_TIMEOUT" ||
            lan_fail "round $round: $pc did not become resident: $(tail -n 5 "${log[$pc]}")"
        grep -q "^Tidings is resident: user $pc, computer $pc, mode c, port $LAN_PORT\$" "${log[$pc]}" ||
            lan_fail "round $round: $pc read other settings: $(grep 'is resident' "${log[$pc]}")"
    done
    for pc in "${pcs[@]}"; do
        lan_msg_rtf "$round-$pc.rtf"
        lan_send pc-rs-send "usr|$pc|desk|$round-$pc.rtf"
    done
    for pc in "${pcs[@]}"; do
        lan_wait_shown "${log[$pc]}" "$round-$pc.rtf" 10 "${pid[$pc]}" || lan_fail "round $round: $pc did not show its message"
        lan_stop "${pid[$pc]}"
    done
    lan_say "round $round: four clients started with the settings as stored"
done

lan_stop "$replacer"
cycles=$(replaced)
[ "$cycles" -ge 50 ] || lan_fail "the file was replaced only $cycles times"
if grep -v '^cycles' "$LAN_DIR/replacer.out" | grep -q .; then
    lan_fail "a client wrote the settings file: $(grep -v '^cycles' "$LAN_DIR/replacer.out" | head -n 3)"
fi
[ -f "$ini" ] && cmp -s "$ini" "$LAN_DIR/stored.ini" || lan_fail "the settings file changed: $(cat -A "$ini")"
lan_say "the settings file was replaced $cycles times while clients started; none wrote defaults over it"
