#!/usr/bin/env bash
# Whatever arrives on the message port, a resident client keeps running and keeps its port: datagrams
# for other users, malformed and truncated ones, NULs, binary junk and the largest datagram UDP can
# carry (fragmented on the wire). No control command is sent, so that nothing here can ever act on the
# machine.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-rosa groups=oxoooooooooooooo
lan_add_pc pc-desk tdlan-rosa
lan_add_pc pc-noise
lan_start_tidings pc-desk
desk=$LAN_PID desk_log=$LAN_LOG
# A listener beside the program shows that every datagram did reach the PC.
seen=$LAN_DIR/desk.tsv
lan_capture pc-desk "$LAN_PORT" "$seen"

junk=$LAN_DIR/junk.hex
lan_python - "$junk" <<'PY'
import random, sys
rng = random.Random(20261212)
texts = [
    b"usr|someone-else|peter|20261212093000.rtf",
    b"grp|xooooooooooooooo|peter|F",
    b"ctu|someone-else|updusr|",
    b"usr|", b"usr|tdlan-rosa", b"grp|oxoooooooooooooo", b"usr|||", b"USR|tdlan-rosa|peter|f",
    b"schupdpc-noise", b"pc-noise", b"",
    b"usr|\x00\x00|x|y", b"\x00" * 100, b"grp|oxoo\x00ooooooooooooo|peter|F",
    b"usr|someone-else|Ren\xe9e|\x80uro.rtf",
    b"usr|someone-else|peter|" + b"f" * (65507 - len(b"usr|someone-else|peter|")),
]
for _ in range(200):
    data = bytes(rng.randrange(256) for _ in range(rng.randrange(1400)))
    if data[:1] in (b"c", b"C"):  # never anything that could read as a control command
        data = b"#" + data[1:]
    texts.append(data)
with open(sys.argv[1], "w") as f:
    f.write("".join(t.hex() + "\n" for t in texts))
PY
sent=$(wc -l <"$junk")
lan_send_hex_lines pc-noise "$junk"

noise_ip=$(lan_pc_ip pc-noise)
deadline=$((SECONDS + 10))
while [ "$(lan_captured_from "$seen" "$noise_ip")" -lt "$sent" ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.1
done
got=$(lan_captured_from "$seen" "$noise_ip")
[ "$got" -eq "$sent" ] || lan_fail "only $got of $sent datagrams reached pc-desk"
awk -F'\t' '$4 == 65507 { big = 1 } END { exit !big }' "$seen" || lan_fail "the 65507-byte datagram did not arrive"

sleep 1
lan_alive "$desk" || lan_fail "the client ended: $(cat "$desk_log")"
lan_port_bound pc-desk "$LAN_PORT" "$desk" || lan_fail "the client gave up its port"
lan_say "client still resident after $sent datagrams"
