#!/usr/bin/env bash
# with-simulated-com1.sh OTDR-SIM WINE-RUN COMMAND...: puts the simulated
# instrument (the build machine's otdr-sim, on a pseudo-terminal) behind
# COM1 of the Wine prefix in use, runs the command and ends the instrument.
set -euo pipefail
sim=$1
wine_run=$2
shift 2

"$wine_run" cmd /c exit </dev/null >/dev/null 2>&1  # the prefix and its port links
link=$("$wine_run" --port-link COM1)
device=$(mktemp)
"$sim" --link "$link" >"$device" &
instrument=$!
trap 'kill "$instrument" 2>/dev/null; wait "$instrument" 2>/dev/null; rm -f "$device"' EXIT
for _ in $(seq 100); do
    [[ -s $device && -L $link ]] && break
    sleep 0.05
done
[[ -s $device && -L $link ]] || { echo "the simulated instrument did not start" >&2; exit 1; }
OTDR_SIMULATED_COM1=$(head -n1 "$device") "$@"
