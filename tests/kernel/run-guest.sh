#!/usr/bin/env bash
# Boots the kernel guest once for one scenario, with a simulated instrument
# (unpaced: QEMU's UART does not pace) behind each of the guest's host-side
# ports, and reports the guest's cases. Fails loudly when QEMU cannot start.
#   run-guest.sh GUEST_DIR SIM SCENARIO
# The guest sees: ttyS0 console, ttyS1 a 16550 and ttyUSB0 an FTDI adapter,
# each on a host pty served by otdr-sim, ttyS2/ttyS3 names with no UART, and
# ttyACM0 looped to ttyGS0 inside the guest. A guest case pulls the FTDI
# adapter out with a console line "KPULL ftdi0" and plugs it back in with
# "KPLUG ftdi0 usb0"; QEMU's monitor does it.
set -euo pipefail

guest=$1 sim=$2 scenario=$3
# Gaps well inside the language upgrade's 1.5 s progress time-out.
flash_steps=10@0,30@700,50@700,70@700,90@700,100@700
work=$guest/run-$scenario
rm -rf "$work"
mkdir -p "$work"

case $scenario in
    normal) sim_args=() ;;
    silent) sim_args=(--echo silent) ;;
    vanish) sim_args=(--hang-up-after 20000) ;;
    # A flash long enough to pull the adapter in. Not paced: the host pty
    # between QEMU and the instrument holds a whole language pack, so a
    # paced instrument here would still be reading long after the guest's
    # UART had sent the last byte; the in-guest CDC-ACM loop has no such
    # buffer and is paced instead.
    unplug) sim_args=(--progress "$flash_steps") ;;
    *) sim_args=() ;;
esac

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Starts otdr-sim for one guest port; the pty it serves goes to $work/PORT.dev.
start_sim() {  # port [more sim options]
    local port=$1
    shift
    "$sim" "${sim_args[@]}" "$@" --record "$work/$port.rec" > "$work/$port.dev" 2> "$work/$port.log" &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s $work/$port.dev ]] && break
        sleep 0.05
    done
}

if [[ $scenario == unplug ]]; then
    # Past the language run, the 16550's instrument wedges for the last case
    # on that port. (Not the FTDI one: QEMU's usb-serial would stop the whole
    # guest while its pty takes nothing.)
    start_sim ttyS1 --stop-reading-after 200000
else
    start_sim ttyS1
fi
start_sim ttyUSB0
uart_pty=$(head -n 1 "$work/ttyS1.dev")
usb_pty=$(head -n 1 "$work/ttyUSB0.dev")
[[ -n $uart_pty && -n $usb_pty ]] || { echo "run-guest: otdr-sim did not start" >&2; exit 1; }

command -v qemu-system-x86_64 >/dev/null ||
    { echo "run-guest: qemu-system-x86_64 is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
accel=$(cat "$guest/accel" 2>/dev/null || echo tcg)

# The monitor listens on a pipe pair; what it says goes to monitor.log.
mkfifo "$work/monitor.in" "$work/monitor.out"
exec 7<> "$work/monitor.in"
cat "$work/monitor.out" > "$work/monitor.log" &
pids+=($!)
: > "$work/console.log"

# Turns the guest's requests on its console into monitor commands.
follow_console() {
    tail -n +1 --pid="$1" -F "$work/console.log" 2>/dev/null |
        while IFS=$' \r' read -r word id chardev _; do
            case $word in
                KPULL) echo "device_del $id" >&7 ;;
                KPLUG) echo "device_add usb-serial,bus=xhci.0,chardev=$chardev,id=$id" >&7 ;;
            esac
        done
}

started=$SECONDS
status=0
timeout 300 qemu-system-x86_64 -nodefaults -no-user-config -machine pc -accel "$accel" \
    -m 256 -smp 2 -display none -no-reboot \
    -kernel "$guest/vmlinuz" -initrd "$guest/initramfs.cpio.gz" \
    -append "console=ttyS0 loglevel=3 panic=-1 scenario=$scenario" \
    -serial "file:$work/console.log" -serial "$uart_pty" \
    -device qemu-xhci,id=xhci -chardev "serial,id=usb0,path=$usb_pty" \
    -device usb-serial,bus=xhci.0,chardev=usb0,id=ftdi0 \
    -chardev "pipe,id=monitor,path=$work/monitor" -mon chardev=monitor,mode=readline \
    2> "$work/qemu.log" &
qemu=$!
follow_console "$qemu" &
pids+=($!)
wait "$qemu" || status=$?
elapsed=$((SECONDS - started))
exec 7>&-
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
if [[ $scenario == unplug ]]; then
    # The last run on the adapter, after it came back, is a firmware run.
    firmware_bytes=$((12 + $(stat -c %s "$guest/initramfs/payload/fw.bin")))
    if tail -c "$firmware_bytes" "$work/ttyUSB0.rec" |
        cmp -s - <(head -c "$firmware_bytes" "$guest/initramfs/payload/expected.bin"); then
        echo "KCASE byte-exact-after-replug ttyUSB0 PASS firmware run as sent" >> "$results"
    else
        echo "KCASE byte-exact-after-replug ttyUSB0 FAIL the instrument received other bytes" >> "$results"
    fi
fi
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
