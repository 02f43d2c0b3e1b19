#!/usr/bin/env bash
# with-simulated-com1.sh OTDR-SIM WINE-RUN COMMAND...: puts the simulated
# instrument (the build machine's otdr-sim, on a pseudo-terminal) behind
# COM1 of the Wine prefix in use, and behind COM5, which the port list
# offers as a port present; runs the command and ends the instrument.
set -euo pipefail
sim=$1
wine_run=$2
shift 2

"$wine_run" cmd /c exit </dev/null >/dev/null 2>&1  # the prefix and its port links
link=$("$wine_run" --port-link COM1)
ln -sfn "$link" "$("$wine_run" --port-link COM5)"
device=$(mktemp)
# Slow flash reports keep a run going long enough to be watched mid-way. The
# tests open the help box in the middle of a stream, and under Wine on a busy
# machine that can hold the window's thread, and so the stream, for seconds.
"$sim" --link "$link" --idle-limit 30000 --progress 0,20@800,40@800,60@800,80@800,100@800 \
    >"$device" &
instrument=$!
trap 'kill "$instrument" 2>/dev/null; wait "$instrument" 2>/dev/null; rm -f "$device"' EXIT
for _ in $(seq 100); do
    [[ -s $device && -L $link ]] && break
    sleep 0.05
done
[[ -s $device && -L $link ]] || { echo "the simulated instrument did not start" >&2; exit 1; }
OTDR_SIMULATED_COM1=$(head -n1 "$device") "$@"
