#!/usr/bin/env bash
# Demo: a firmware upgrade of a generated sample file, through the command
# line, on the simulated instrument paced at the real line rate.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target otdr-sim otdr-upgrade-cli

bin=build/default
work=$(mktemp -d)
sim_pid=
cleanup() {
    if [[ -n "$sim_pid" ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A 48 KiB sample firmware image with a recognisable pattern.
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 7 + 3) & 0xFF for i in range(48 * 1024)))' \
    >"$work/sample-firmware.bin" 2>/dev/null ||
    head -c $((48 * 1024)) /dev/urandom >"$work/sample-firmware.bin"

"$bin/sim/otdr-sim" --paced --progress "0,12@200,25@200,37@200,50@200,62@200,75@200,87@200,100@200" \
    >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do [[ -s "$work/sim.out" ]] && break; sleep 0.1; done
device=$(head -n 1 "$work/sim.out")
echo "Simulated instrument on $device"
echo "\$ otdr-upgrade-cli firmware --port $device sample-firmware.bin"

status=0
"$bin/cli/otdr-upgrade-cli" firmware --port "$device" "$work/sample-firmware.bin" || status=$?
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=
cat "$work/sim.err"
echo "otdr-upgrade-cli exited with $status"
exit "$status"
