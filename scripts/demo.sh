#!/usr/bin/env bash
# Demo on the simulated instrument, paced at the real line rate.
# With a display: the desktop program opens with COM1 mapped to the
# simulator and a sample firmware file ready to pick. Without one: a firmware
# upgrade of the sample file, then a language upgrade, through the command line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
targets=(otdr-sim otdr-upgrade-cli)
[[ -n "${DISPLAY:-}" ]] && targets+=(otdr-upgrade)
cmake --build --preset default -j "$(nproc)" --target "${targets[@]}"

bin=build/default
work=$(mktemp -d /tmp/otdr-demo.XXXXXX)
sim_pid=
cleanup() {
    if [[ -n "$sim_pid" ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A 48 KiB sample firmware image with a recognisable pattern.
sample="$work/sample-firmware.bin"
for ((i = 0; i < 192; i++)); do printf 'SAMPLE FIRMWARE IMAGE %09d\n' "$i"; done |
    head -c $((48 * 1024)) >"$sample"
truncate -s $((48 * 1024)) "$sample"

"$bin/sim/otdr-sim" --paced --pack-version 102 \
    --progress "0,12@200,25@200,37@200,50@200,62@200,75@200,87@200,100@200" \
    >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do [[ -s "$work/sim.out" ]] && break; sleep 0.1; done
device=$(head -n 1 "$work/sim.out")
echo "Simulated instrument on $device (pack version 102)"

status=0
if [[ -n "${DISPLAY:-}" ]]; then
    echo "COM1 is the simulator. Pick $sample with \"...\", then press Download;"
    echo "the language Download sends the selected language pair. Exit ends the demo."
    OTDR_UPGRADE_COM1="$device" "$bin/app/otdr-upgrade" || status=$?
else
    echo "\$ otdr-upgrade-cli firmware --port $device sample-firmware.bin"
    "$bin/cli/otdr-upgrade-cli" firmware --port "$device" "$sample" || status=$?
    if ((status == 0)); then
        echo "\$ otdr-upgrade-cli language --port $device --language zh"
        "$bin/cli/otdr-upgrade-cli" language --port "$device" --language zh || status=$?
    fi
fi

kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=
cat "$work/sim.err"
echo "Demo finished with exit code $status"
exit "$status"
