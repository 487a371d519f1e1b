#!/usr/bin/env bash
# The long run, short: 500 messages over 40 s from another PC to four clients, to single users and to
# groups, some files written late, some deleted, some never written; one client killed and started
# again. Nothing that was on the share is lost, no client crashes, and descriptors and idle wake-ups are
# the same after the messages as before. bench/longrun/run.sh runs it long and prints the figures.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
exec bash "$repo/bench/longrun/run.sh" -n 500 -s 40 -k 1 -p 4 -w 3 "${TIDINGS_BIN:-}"
