#!/usr/bin/env python3
"""Records every UDP datagram arriving at a port, one line each, until it is ended.

usage: udpcapture.py PORT OUTFILE READYFILE

Line: source address, source port, destination address, length, payload in hex (empty for an empty
datagram), separated by tabs. READYFILE is created once the socket listens. The socket shares the port
(SO_REUSEADDR) so that it can listen beside a program on the same PC.
"""
import signal
import socket
import struct
import sys

IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)


def main():
    port, out_path, ready_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 * 1024 * 1024)
    s.bind(("0.0.0.0", port))
    with open(out_path, "a", buffering=1) as out:
        open(ready_path, "w").close()
        while True:
            data, anc, _flags, (src, sport) = s.recvmsg(65535, socket.CMSG_SPACE(12))
            dst = "?"
            for level, kind, value in anc:
                if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(value) >= 12:
                    # struct in_pktinfo { int ifindex; in_addr spec_dst; in_addr addr; }
                    dst = socket.inet_ntoa(struct.unpack_from("4s", value, 8)[0])
            out.write(f"{src}\t{sport}\t{dst}\t{len(data)}\t{data.hex()}\n")


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
