#!/usr/bin/env bash
# Boots the kernel guest once for one scenario, with a simulated instrument
# (unpaced: QEMU's UART does not pace) behind each of the guest's host-side
# ports, and reports the guest's cases. Fails loudly when QEMU cannot start.
#   run-guest.sh GUEST_DIR SIM SCENARIO
# The guest sees: ttyS0 console, ttyS1 a 16550 and ttyUSB0 an FTDI adapter,
# each on a host pty served by otdr-sim, ttyS2/ttyS3 names with no UART, and
# ttyACM0 looped to ttyGS0 inside the guest.
set -euo pipefail

guest=$1 sim=$2 scenario=$3
work=$guest/run-$scenario
rm -rf "$work"
mkdir -p "$work"

case $scenario in
    normal) sim_args=() ;;
    silent) sim_args=(--echo silent) ;;
    vanish) sim_args=(--hang-up-after 20000) ;;
    *) sim_args=() ;;
esac

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Starts otdr-sim for one guest port; the pty it serves goes to $work/PORT.dev.
start_sim() {
    local port=$1
    "$sim" "${sim_args[@]}" --record "$work/$port.rec" > "$work/$port.dev" 2> "$work/$port.log" &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s $work/$port.dev ]] && break
        sleep 0.05
    done
}

start_sim ttyS1
start_sim ttyUSB0
uart_pty=$(head -n 1 "$work/ttyS1.dev")
usb_pty=$(head -n 1 "$work/ttyUSB0.dev")
[[ -n $uart_pty && -n $usb_pty ]] || { echo "run-guest: otdr-sim did not start" >&2; exit 1; }

command -v qemu-system-x86_64 >/dev/null ||
    { echo "run-guest: qemu-system-x86_64 is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
accel=$(cat "$guest/accel" 2>/dev/null || echo tcg)

started=$SECONDS
status=0
timeout 200 qemu-system-x86_64 -nodefaults -no-user-config -machine pc -accel "$accel" \
    -m 256 -smp 2 -display none -no-reboot \
    -kernel "$guest/vmlinuz" -initrd "$guest/initramfs.cpio.gz" \
    -append "console=ttyS0 loglevel=3 panic=-1 scenario=$scenario" \
    -serial "file:$work/console.log" -serial "$uart_pty" \
    -device qemu-xhci,id=xhci -chardev "serial,id=usb0,path=$usb_pty" \
    -device usb-serial,bus=xhci.0,chardev=usb0 \
    2> "$work/qemu.log" || status=$?
elapsed=$((SECONDS - started))
# Each instrument writes what it received as it ends.
cleanup
pids=()

cat "$work/console.log" 2>/dev/null || true
if ((status != 0)); then
    echo "run-guest: QEMU failed (exit $status):" >&2
    cat "$work/qemu.log" >&2
    exit 1
fi

results=$work/results
grep -a '^KCASE' "$work/console.log" > "$results" || true
if [[ $scenario == normal ]]; then
    expected=$guest/initramfs/payload/expected.bin
    for port in ttyS1 ttyUSB0; do
        if head -c "$(stat -c %s "$expected")" "$work/$port.rec" | cmp -s - "$expected"; then
            echo "KCASE byte-exact $port PASS firmware + language runs as sent" >> "$results"
        else
            echo "KCASE byte-exact $port FAIL the instrument received other bytes" >> "$results"
        fi
    done
fi

echo "=== $scenario: guest ran ${elapsed} s on $accel ==="
cat "$results"
if ! grep -aq "^KDONE $scenario" "$work/console.log"; then
    echo "run-guest: the guest did not finish its cases" >&2
    exit 1
fi
if grep -q ' FAIL ' "$results" || ! [[ -s $results ]]; then
    echo "run-guest: $(grep -c ' FAIL ' "$results") case(s) failed" >&2
    exit 1
fi
