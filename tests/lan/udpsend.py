#!/usr/bin/env python3
"""Sends one UDP datagram, by default to the broadcast address, as a PC of the test LAN would.

usage: udpsend.py PORT (--text TEXT | --hex HEX | --file FILE | --hex-lines FILE) [--to ADDRESS]
                  [--from-port PORT]

--text is sent in Windows-1252 (characters it lacks become "?"), --hex and --file byte for byte;
--hex-lines sends one datagram per line of FILE, each line the payload in hex.
"""
import argparse
import socket
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("port", type=int)
    what = p.add_mutually_exclusive_group(required=True)
    what.add_argument("--text")
    what.add_argument("--hex")
    what.add_argument("--file")
    what.add_argument("--hex-lines")
    p.add_argument("--to", default="255.255.255.255")
    p.add_argument("--from-port", type=int, default=0)
    a = p.parse_args()

    if a.text is not None:
        datagrams = [a.text.encode("cp1252", errors="replace")]
    elif a.hex is not None:
        datagrams = [bytes.fromhex(a.hex)]
    elif a.file is not None:
        with open(a.file, "rb") as f:
            datagrams = [f.read()]
    else:
        with open(a.hex_lines) as f:
            datagrams = [bytes.fromhex(line.strip()) for line in f]

    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    if a.from_port:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("0.0.0.0", a.from_port))
    ok = all(s.sendto(data, (a.to, a.port)) == len(data) for data in datagrams)
    s.close()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
