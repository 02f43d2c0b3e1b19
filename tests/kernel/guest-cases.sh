#!/bin/sh
# The cases run inside the guest for one scenario; each prints one line:
#   KCASE <case> <port> PASS|FAIL <what was seen>
# The host's instruments serve ttyS1 and ttyUSB0; ttyACM0 is looped to
# ttyGS0, served here.
scenario=$1
cli=otdr-upgrade-cli
ports="ttyS1 ttyUSB0 ttyACM0"

# Hundredths of a second since boot.
now() {
    read -r up _ < /proc/uptime
    echo "${up%.*}${up#*.}"
}

report() {  # case port verdict detail...
    echo "KCASE $*"
}

check() {  # case port condition-status detail
    if [ "$3" -eq 0 ]; then report "$1" "$2" PASS "$4"; else report "$1" "$2" FAIL "$4"; fi
}

firstline() { tr '\r' '\n' < "$1" | grep -v '^$' | tail -n 1; }
secs() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
flat() { tr '\n' ' ' < "$1"; }

# Runs the tool with a time limit; leaves out/err in /tmp/$tag.{out,err},
# the exit code in $code and the hundredths it took in $took.
run() {  # tag limit args...
    tag=$1 limit=$2
    shift 2
    start=$(now)
    timeout -s KILL "$limit" "$cli" "$@" > "/tmp/$tag.out" 2> "/tmp/$tag.err"
    code=$?
    took=$(( $(now) - start ))
}

# Waits until the program is streaming: past its first 2,000 writes (the
# tool writes each byte on its own; its output is buffered in a file).
await_stream() {  # pid
    i=0
    while [ $i -lt 600 ]; do
        writes=$(sed -n 's/^syscw: //p' "/proc/$1/io" 2>/dev/null)
        [ "${writes:-0}" -gt 2000 ] && return
        [ -d "/proc/$1" ] || return
        sleep 0.02
        i=$((i + 1))
    done
}

serve_acm() {  # sim options...
    otdr-sim --tty /dev/ttyGS0 --record "${acm_record:-/tmp/ttyACM0.rec}" "$@" > /tmp/gs.dev 2> /tmp/gs.log &
    acm_sim=$!
    i=0
    while [ ! -s /tmp/gs.dev ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
}

stop_acm() {
    kill "$acm_sim" 2>/dev/null
    wait "$acm_sim" 2>/dev/null
}

upgrades_and_interrupt() {  # port
    port=$1
    run fw-$port 60 firmware --port /dev/$port /payload/fw.bin
    check firmware $port "$code" "exit $code in $(secs $took) s: $(firstline /tmp/fw-$port.out) $(flat /tmp/fw-$port.err)"

    run lang-$port 60 language --language es --port /dev/$port
    check language $port "$code" "exit $code in $(secs $took) s: $(firstline /tmp/lang-$port.out) $(flat /tmp/lang-$port.err)"

    # Ctrl+C in the foreground program, as from a terminal.
    rm -f /tmp/int-$port.pid
    ( while [ ! -s /tmp/int-$port.pid ]; do sleep 0.02; done
      pid=$(cat /tmp/int-$port.pid)
      await_stream "$pid"
      kill -INT "$pid" ) &
    watcher=$!
    start=$(now)
    sh -c 'echo $$ > /tmp/int-'$port'.pid; exec timeout 60 '$cli' firmware --port /dev/'$port' /payload/big.bin' \
        > /tmp/int-$port.out 2> /tmp/int-$port.err
    code=$?
    took=$(( $(now) - start ))
    wait $watcher
    grep -q 'Interrupted: Upgrade stopped by the user' /tmp/int-$port.err
    check ctrl-c $port $(( $? != 0 || code != 1 )) "exit $code after $(secs $took) s: $(flat /tmp/int-$port.err)"

    # The instrument gives up on the broken stream once the line has been
    # quiet for its idle limit (2 s); only then does it wait for a password.
    sleep 2.5
    # Through a link, as /dev/serial/by-id/... names an adapter.
    mkdir -p /tmp/by-id
    ln -sf ../../dev/$port /tmp/by-id/$port-link
    run again-$port 60 firmware --port /tmp/by-id/$port-link /payload/fw.bin
    check second-run $port "$code" "exit $code: $(firstline /tmp/again-$port.out) $(flat /tmp/again-$port.err)"
}

uart_only_cases() {
    stty -F /dev/ttyS1 crtscts
    run crtscts 30 firmware --port /dev/ttyS1 /payload/fw.bin
    after=$(stty -F /dev/ttyS1 -a | tr ' ' '\n' | grep crtscts)
    check crtscts-left-on ttyS1 "$code" "exit $code (137: hung), afterwards $after: $(flat /tmp/crtscts.err)"

    "$cli" firmware --port /dev/ttyS1 /payload/big.bin > /tmp/holder.out 2> /tmp/holder.err &
    holder=$!
    await_stream $holder
    run busy 30 firmware --port /dev/ttyS1 /payload/fw.bin
    wait $holder
    held=$?
    grep -q 'is in use by another program' /tmp/busy.err
    check busy ttyS1 $(( $? != 0 || code != 1 || held != 0 )) "exit $code, holder exit $held: $(flat /tmp/busy.err)"

    ln -sf ../../dev/ttyS3 /tmp/by-id/legacy-port
    for device in /dev/ttyS3 /tmp/by-id/legacy-port; do
        run nouart 30 firmware --port $device /payload/fw.bin
        grep -q "There is no serial port behind $device" /tmp/nouart.err
        check no-uart $device $(( $? != 0 || code != 1 )) "exit $code: $(flat /tmp/nouart.err)"
    done

    "$cli" ports > /tmp/ports.out 2>&1
    listed=$(grep '^  /dev/' /tmp/ports.out | tr '\n' ';')
    ok=0
    for want in /dev/ttyS1 /dev/ttyUSB0 /dev/ttyACM0; do
        grep -q "^  $want\( \|\$\)" /tmp/ports.out || ok=1
    done
    grep -q '^  /dev/ttyS[23]\( \|$\)' /tmp/ports.out && ok=1
    # Adapters carry the product string their USB descriptor gives.
    grep -q '^  /dev/ttyUSB0 – QEMU USB SERIAL$' /tmp/ports.out || ok=1
    grep -q '^  /dev/ttyACM0 – Gadget Serial' /tmp/ports.out || ok=1
    check ports-listing all $ok "listed: $listed"
}

# The host's QEMU monitor pulls the FTDI adapter out and plugs it back in.
pull_adapter() { echo "KPULL ftdi0"; }
plug_adapter() { echo "KPLUG ftdi0 usb0"; }
# The CDC-ACM loop's gadget leaves the bus and comes back. Unloading waits
# until nobody holds ttyGS0, so the instrument goes first.
unload_gadget() { stop_acm; rmmod g_serial; }
load_gadget() { insmod /lib/modules/g_serial.ko use_acm=1; }

# Waits up to 30 s for a tty to go (gone) or come (back); prints the
# hundredths since boot at which it did, nothing if it did not. QEMU carries
# out the monitor's command only once its own write to a busy host-side
# instrument returns, which on a loaded host can take many seconds; the run
# may have ended by then, on its write bound, with the same message.
await_tty() {  # gone|back name
    i=0
    while [ $i -lt 1500 ]; do
        if [ "$1" = gone ] && [ ! -e "/sys/class/tty/$2" ]; then now; return; fi
        if [ "$1" = back ] && [ -c "/dev/$2" ]; then now; return; fi
        sleep 0.02
        i=$((i + 1))
    done
}

# Ready checks for a run in the background, by its pid.
in_flash() { # the status line of the flash phase is out
    i=0
    while [ $i -lt 1500 ] && ! grep -q 'Program Flash\.\.\.' "/tmp/$tag.out" 2>/dev/null; do
        [ -d "/proc/$1" ] || return
        sleep 0.02
        i=$((i + 1))
    done
}
awaiting_echo() {  # the handshake is written and the tool waits in poll()
    i=0
    while [ $i -lt 1500 ]; do
        [ -d "/proc/$1" ] || return
        writes=$(sed -n 's/^syscw: //p' "/proc/$1/io" 2>/dev/null)
        [ "${writes:-0}" -ge 5 ] && grep -q poll "/proc/$1/wchan" 2>/dev/null && return
        sleep 0.02
        i=$((i + 1))
    done
}

# Starts a run on $dev, pulls the device ($pull) once `ready` says so, and
# reports the exit code, the message and how long the run took after the
# device went.
unplugged_run() {  # case ready expected-text most-hundredths args...
    name=$1 ready=$2 expected=$3 most=$4 tag=unplug-$1
    shift 4
    timeout -s KILL 60 "$cli" "$@" > "/tmp/$tag.out" 2> "/tmp/$tag.err" &
    pid=$!
    $ready $pid
    $pull
    gone=$(await_tty gone $dev)
    wait $pid
    code=$?
    ended=$(now)
    took=$((ended - ${gone:-$ended}))
    grep -q "$expected" "/tmp/$tag.err"
    check "unplug-$name" $dev $(( $? != 0 || code != 1 || ${gone:-0} == 0 || took > most )) \
        "exit $code (137: hung) $(secs $took) s after the device went (at ${gone:-never}): $(flat /tmp/$tag.err)"
}

# The FTDI adapter pulled out in one phase of a run, then back in.
ftdi_unplugged_run() {  # as unplugged_run
    dev=ttyUSB0 pull=pull_adapter
    unplugged_run "$@"
    # The instrument finishes its flash reports or, cut mid-stream, gives
    # up after its 2 s idle limit.
    sleep 4
    plug_adapter
    back=$(await_tty back ttyUSB0)
    [ -n "$back" ] || report "replug-$1" ttyUSB0 FAIL "the adapter did not come back"
    # What the instrument sent while the adapter was out waits in QEMU for
    # the port to open; a real line would have lost it.
    stty -F /dev/ttyUSB0 raw -echo clocal -crtscts
    timeout 1 cat /dev/ttyUSB0 > /dev/null
}

# Waits until the run is stuck in a write: past 200,000 writes, none for
# 0.3 s, sitting in poll() with its transmit queue full.
stuck_in_write() {  # pid
    before=0
    i=0
    while [ $i -lt 300 ]; do
        [ -d "/proc/$1" ] || return
        writes=$(sed -n 's/^syscw: //p' "/proc/$1/io" 2>/dev/null)
        if [ "${writes:-0}" -gt 200000 ] && [ "$writes" = "$before" ] &&
            grep -q poll "/proc/$1/wchan" 2>/dev/null; then
            return
        fi
        before=${writes:-0}
        sleep 0.3
        i=$((i + 1))
    done
}

# The 16550's instrument takes nothing more, so the guest's transmit queue
# fills and stays full. A stop (SIGTERM; a background job ignores Ctrl+C)
# throws the queue away and the port closes at once; kept, closing would
# wait for it (closing_wait, 30 s) and an instrument that woke up would
# still get it. A run that fails on such a line closes as promptly: the
# next one waits 9 s for the size echo, then ends.
stop_on_wedged_line() {
    "$cli" firmware --port /dev/ttyS1 /payload/big.bin > /tmp/wedged.out 2> /tmp/wedged.err &
    pid=$!
    stuck_in_write $pid
    start=$(now)
    kill -TERM $pid
    wait $pid
    code=$?
    took=$(( $(now) - start ))
    grep -q 'Interrupted: Upgrade stopped by the user' /tmp/wedged.err
    check stop-wedged ttyS1 $(( $? != 0 || code != 1 || took > 100 )) \
        "exit $code $(secs $took) s after SIGTERM: $(flat /tmp/wedged.err)"

    run wedged-again 60 firmware --port /dev/ttyS1 /payload/fw.bin
    grep -q 'Read File Size From Vantrex!' /tmp/wedged-again.err
    check failed-on-wedged ttyS1 $(( $? != 0 || code != 1 || took > 1500 )) \
        "exit $code after $(secs $took) s: $(flat /tmp/wedged-again.err)"
}

# The CDC-ACM gadget unloaded mid-stream and loaded again: the port comes
# back and a new firmware run on it arrives byte for byte.
acm_unplugged() {
    serve_acm
    dev=ttyACM0 pull=unload_gadget
    unplugged_run acm-stream await_stream 'Com Write Error: \*\.Bin File Transmit' 100 \
        firmware --port /dev/ttyACM0 /payload/big.bin
    load_gadget
    back=$(await_tty back ttyACM0)
    [ -n "$(await_tty back ttyGS0)" ] && [ -n "$back" ]
    check replug ttyACM0 $? "the gadget came back"
    acm_record=/tmp/ttyACM0-again.rec serve_acm
    run acm-again 60 firmware --port /dev/ttyACM0 /payload/fw.bin
    stop_acm
    bytes=$((12 + $(stat -c %s /payload/fw.bin)))
    head -c $bytes /payload/expected.bin > /tmp/fw-expected.bin
    head -c $bytes /tmp/ttyACM0-again.rec | cmp -s - /tmp/fw-expected.bin
    check firmware-after-replug ttyACM0 $(( code != 0 || $? != 0 )) \
        "exit $code: $(firstline /tmp/acm-again.out) $(flat /tmp/acm-again.err)"
}

drain_times() {
    for port in $ports; do
        line=$(timeout 60 otdr-drain-probe /dev/$port 2>&1)
        check drain $port $? "$line"
    done
}

case $scenario in
    normal)
        serve_acm
        for port in $ports; do upgrades_and_interrupt $port; done
        uart_only_cases
        drain_times
        stop_acm
        expected=$(stat -c %s /payload/expected.bin)
        head -c "$expected" /tmp/ttyACM0.rec | cmp -s - /payload/expected.bin
        check byte-exact ttyACM0 $? "first $expected bytes received against firmware + language runs"
        ;;
    silent)
        serve_acm --echo silent
        runs=
        for port in $ports; do
            ( run silent-$port 30 firmware --port /dev/$port /payload/fw.bin
              echo "$code $took" > /tmp/silent-$port.result ) &
            runs="$runs $!"
        done
        wait $runs
        for port in $ports; do
            read -r code took < /tmp/silent-$port.result
            grep -q 'Read File Size From Vantrex!' /tmp/silent-$port.err
            check silent $port $(( $? != 0 || code != 1 || took < 895 || took > 2000 )) \
                "exit $code after $(secs $took) s: $(flat /tmp/silent-$port.err)"
        done
        stop_acm
        # Pulled while the tool waits for the size echo: a failed read,
        # well before the echo's 9 s time-out.
        ftdi_unplugged_run echo-wait awaiting_echo 'Read File Size From Vantrex!' 300 \
            firmware --port /dev/ttyUSB0 /payload/fw.bin
        ;;
    vanish)
        # The ACM "instrument" goes as a pulled cable does: the gadget leaves the bus.
        serve_acm --hang-up-after 20000
        ( i=0
          while ! grep -q received /tmp/gs.log && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
          rmmod g_serial ) &
        runs=$!
        for port in $ports; do
            ( run vanish-$port 60 firmware --port /dev/$port /payload/big.bin
              echo "$code $took" > /tmp/vanish-$port.result ) &
            runs="$runs $!"
        done
        wait $runs
        for port in $ports; do
            read -r code took < /tmp/vanish-$port.result
            check vanish $port $(( code != 1 )) \
                "exit $code (137: hung) after $(secs $took) s: $(flat /tmp/vanish-$port.err)"
        done
        stop_acm
        ;;
    unplug)
        # The instrument reports its flash only once it has the last byte;
        # behind the CDC-ACM loop it reads at the line rate, and the tool
        # must drain its output before it starts the progress time-out.
        serve_acm --paced --progress 10@0,30@700,50@700,70@700,90@700,100@700
        for port in $ports; do
            run drain-$port 90 language --language es --port /dev/$port
            check drained-language $port "$code" "exit $code in $(secs $took) s: $(firstline /tmp/drain-$port.out) $(flat /tmp/drain-$port.err)"
        done
        stop_acm
        ftdi_unplugged_run stream await_stream 'Com Write Error: \*\.Bin File Transmit' 100 \
            firmware --port /dev/ttyUSB0 /payload/big.bin
        ftdi_unplugged_run flash in_flash 'Write Chip Progress' 100 \
            firmware --port /dev/ttyUSB0 /payload/fw.bin
        "$cli" ports > /tmp/ports.out 2>&1
        grep -q '^  /dev/ttyUSB0 – QEMU USB SERIAL$' /tmp/ports.out
        check ports-after-replug ttyUSB0 $? "$(grep '^  /dev/' /tmp/ports.out | tr '\n' ';')"
        # The host compares what the instrument received of this run.
        run replugged 60 firmware --port /dev/ttyUSB0 /payload/fw.bin
        check firmware-after-replug ttyUSB0 "$code" "exit $code: $(firstline /tmp/replugged.out) $(flat /tmp/replugged.err)"
        acm_unplugged
        # Last: QEMU's 16550 stays stuck on the wedged host pty.
        stop_on_wedged_line
        ;;
    none) ;;
    *) report scenario - FAIL "unknown scenario $scenario" ;;
esac
