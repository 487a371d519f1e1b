#!/usr/bin/env bash
# The scheduler's signed messages on the virtual LAN, every program under one fake clock that runs (the
# PCs' clocks agree, as NTP keeps them). The scheduler's key is made with TidingsSch --make-key by the
# user who runs it, in that user's own configuration folder; pc-k trusts its public key and takes
# messages only signed ([Security] SignedMessages=True); pc-u is unkeyed. The scheduler's TidingsSch.ini
# asks for signed messages and, while some PCs are unkeyed, plain ones too. At 09:30 each due schedule
# goes out signed, then plain: pc-k lists its message once (the plain copy refused), pc-u lists its own
# from the plain copy. A plain message from another PC made to look like the scheduler's is refused by
# pc-k and listed by pc-u as before.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"
libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$libfaketime" ] || lan_skip "libfaketime is not installed"
[ -x "${TIDINGSSCH_BIN:-}" ] || lan_fail "TIDINGSSCH_BIN does not name the built TidingsSch (${TIDINGSSCH_BIN:-unset})"

shared=$(lan_shared)
lan_set_ini "$shared/TidingsSys.ini" Scheduler PcName pc-sched
lan_set_ini "$shared/TidingsSys.ini" Time Format 12hr
lan_grp_table "All Users"
kay=tdlan-ss-kay una=tdlan-ss-una
lan_usr_rec 1 "$kay" groups=xooooooooooooooo wav=None
lan_usr_rec 2 "$una" groups=xooooooooooooooo wav=None
# sch_rec N SEND-TO FILE: a daily schedule at 09:30 AM for one user, added by tdlan-boss.
sch_rec() {
    local rec
    rec=$(printf '%03d' "$1")$(lan_field Daily 6)$(lan_field "" 10)$(lan_field "" 3)$(lan_field "09:30 AM" 8)
    rec+=$(lan_field Usr 3)$(lan_field 01 2)$(lan_field tdlan-boss 24)$(lan_field "$2" 24)$(lan_field "$3" 128)$'\r'
    lan_put_record "$shared/TidingsSch.dat" "$1" 212 "$rec"
}
sch_rec 1 "$kay" for-kay.rtf
sch_rec 2 "$una" for-una.rtf
for f in for-kay for-una forged-kay forged-una; do lan_msg_rtf "$f.rtf" "Message $f"; done

lan_add_pc pc-sched tdlan-ss-op
lan_add_pc pc-k "$kay"
lan_add_pc pc-u "$una"
lan_add_pc pc-attack
sched_ip=$(lan_pc_ip pc-sched)
capture=$LAN_DIR/watch.tsv
lan_capture pc-attack "$LAN_PORT" "$capture"

# The scheduler's key, made by its user; printed once, the same when asked again.
public=$(lan_as pc-sched -- "$TIDINGSSCH_BIN" --make-key 2>/dev/null)
[ "$(lan_as pc-sched -- "$TIDINGSSCH_BIN" --make-key 2>/dev/null)" = "$public" ] || lan_fail "a second key was made"
key_file=$(lan_pc_dir pc-sched)/home/.config/tidings/scheduler.key
[ "$(stat -c '%a %U' "$key_file")" = "600 tdlan-ss-op" ] || lan_fail "the key file is $(stat -c '%a %U' "$key_file")"
lan_say "the scheduler's public key: $public"

printf '[Security]\r\nTrustedKeys=%s\r\nSignedMessages=True\r\n' "$public" >>"$(lan_pc_dir pc-k)/Tidings.ini"
clock=("LD_PRELOAD=$libfaketime" "FAKETIME=@2026-07-04 09:29:50")
declare -A log
for pc in pc-k pc-u; do
    lan_start_tidings "$pc" "${clock[@]}"
    log[$pc]=$LAN_LOG
done
grep -qx 'Tidings trusts 1 signing key(s): control commands and messages only when signed' "${log[pc-k]}" ||
    lan_fail "pc-k does not say what it trusts: $(cat "${log[pc-k]}")"

# The scheduler with its settings (as lan_spawn_scheduler starts it, with the [Security] entries).
dir=$(lan_pc_dir pc-sched)
install -m 755 "$TIDINGSSCH_BIN" "$dir/TidingsSch"
printf '[DataPath]\r\nPath=%s\r\n[Security]\r\nSignedMessages=True\r\nAlsoSendUnsigned=True\r\n' "$shared" >"$dir/TidingsSch.ini"
sched_log=$LAN_DIR/logs/pc-sched-sch.log
_lan_as_argv pc-sched "${clock[@]}"
"${LAN_ARGV[@]}" "$dir/TidingsSch" >"$sched_log" 2>&1 &
sched=$!
LAN_PIDS+=("$sched")
lan_wait_log "$sched_log" "TidingsSch is resident" "$LAN_TIMEOUT" "$sched" ||
    lan_fail "TidingsSch did not become resident: $(cat "$sched_log")"

lan_wait_listed "${log[pc-k]}" for-kay.rtf 30 || lan_fail "pc-k did not list the scheduler's signed message: $(tail -n 5 "${log[pc-k]}")"
lan_wait_listed "${log[pc-u]}" for-una.rtf 10 || lan_fail "pc-u did not list the plain copy: $(tail -n 5 "${log[pc-u]}")"
sleep 2
# sent TEXT: how many datagrams the scheduler sent that are TEXT plain, and how many wrap it signed.
sent() {
    awk -F'\t' -v s="$sched_ip" '$1 == s && $4 > 0 { print $5 }' "$capture" |
        lan_python -c '
import sys
want = sys.argv[1].encode()
plain = wrapped = 0
for line in sys.stdin:
    d = bytes.fromhex(line.strip())
    plain += d == want
    wrapped += d.startswith(b"sig|") and d.split(b"|", 5)[5] == want
print(plain, wrapped)' "$1"
}
for rcpt in "$kay:for-kay" "$una:for-una"; do
    [ "$(sent "usr|${rcpt%%:*}|tdlan-boss|${rcpt#*:}.rtf")" = "1 1" ] ||
        lan_fail "${rcpt#*:}: not sent once signed and once plain ($(sent "usr|${rcpt%%:*}|tdlan-boss|${rcpt#*:}.rtf"))"
done
grep -q "Tidings ignored a message datagram that is not signed: usr|$kay|tdlan-boss|for-kay.rtf" "${log[pc-k]}" ||
    lan_fail "pc-k did not refuse the plain copy: $(grep ignored "${log[pc-k]}")"

# A message from another PC under the scheduler's author: refused by the keyed PC, listed by the other.
lan_send pc-attack "usr|$kay|tdlan-boss|forged-kay.rtf"
lan_send pc-attack "usr|$una|tdlan-boss|forged-una.rtf"
lan_wait_listed "${log[pc-u]}" forged-una.rtf 10 || lan_fail "the unkeyed PC did not list a plain message as before"
lan_wait_log "${log[pc-k]}" "Tidings ignored a message datagram that is not signed: usr|$kay|tdlan-boss|forged-kay.rtf" 10 ||
    lan_fail "pc-k did not log the forged message: $(grep ignored "${log[pc-k]}")"
[ "$(lan_listed "${log[pc-k]}" forged-kay.rtf)" -eq 0 ] || lan_fail "pc-k listed the forged message"
[ "$(lan_listed "${log[pc-k]}" for-kay.rtf)" -eq 1 ] || lan_fail "pc-k listed its message more than once"
grep -qi -e ignored -e trust "${log[pc-u]}" && lan_fail "the unkeyed PC logged something new: $(cat "${log[pc-u]}")"
lan_alive "$sched" || lan_fail "the scheduler ended: $(cat "$sched_log")"
lan_say "the keyed PC took the scheduler's signed messages only; the unkeyed PC as before"
