#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: once in the normal
# build with GCC (the kernel guest with real serial drivers included) and
# once built by clang under AddressSanitizer + UndefinedBehaviorSanitizer.
# Then the non-Qt tests under ThreadSanitizer, a bounded fuzz run of both
# workers on every core, the Debian package (a plain GCC Release build) checked with
# lintian, installed, run and removed, and the Windows build tested under
# Wine with its programs signed and verified. Ends with one line per stage:
# its result and time.
#
#   bash scripts/test.sh                  everything
#   bash scripts/test.sh --stress [ARGS]  the normal build's tests but the
#                                         kernel guest, each run 3 times in a
#                                         row while busy loops take every
#                                         core; ARGS go to ctest (-R Sim)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
logs=build/test-logs
mkdir -p "$logs"

# --- stages: each one's output goes on the screen and into its own log -----
results=()
stage_name=""
stage_log=""
stage_start=$SECONDS
busy_loops=()
wine_prefix=""

# Runs one stage; a failure ends the whole run (set -e) with the summary.
stage() {  # name command...
    stage_name=$1
    shift
    stage_log="$logs/$(( ${#results[@]} + 1 ))-${stage_name//[^a-zA-Z0-9]/-}.log"
    stage_start=$SECONDS
    echo "=== ${stage_name} ==="
    "$@" 2>&1 | tee "$stage_log"
    results+=("$(printf '%-34s %-7s %5d s' "$stage_name" ok $((SECONDS - stage_start)))")
    stage_name=""
}

# The tests ctest names as failed in the stage's log, one per line.
failed_tests() {
    [[ -f $stage_log ]] || return 0
    sed -n '/The following tests FAILED:/,$p' "$stage_log" | grep -E '^\s+[0-9]+ - ' || true
}

# The kernel guest runs among the normal build's tests; its own line says how it went.
kernel_guest_line() {  # log
    local passed failed
    passed=$(grep -cE 'Test +#[0-9]+: kernel\..* Passed' "$1" || true)
    failed=$(grep -E 'Test +#[0-9]+: kernel\.' "$1" | grep -cv ' Passed' || true)
    if (( passed + failed == 0 )); then
        results+=("$(printf '%-34s %-7s' "kernel guest (in default tests)" "not run")")
    elif (( failed == 0 )); then
        results+=("$(printf '%-34s %-7s %d of %d' "kernel guest (in default tests)" ok "$passed" "$passed")")
    else
        results+=("$(printf '%-34s %-7s %d of %d' "kernel guest (in default tests)" FAILED "$failed" $((passed + failed)))")
    fi
}

summary() {
    local code=$?
    for pid in "${busy_loops[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [[ -n $wine_prefix ]]; then
        scripts/wine-run.sh --stop-server || true
        rm -rf "$wine_prefix" "$wine_prefix.lock"
    fi
    echo
    echo "=== summary (logs in $logs) ==="
    for line in "${results[@]}"; do echo "$line"; done
    if [[ -n $stage_name ]]; then
        printf '%-34s %-7s %5d s  (exit code %d, log %s)\n' "$stage_name" FAILED \
            $((SECONDS - stage_start)) "$code" "$stage_log"
        failed_tests
        echo "Stopped at \"$stage_name\" after $((SECONDS / 60)) min $((SECONDS % 60)) s: exit code $code."
    elif (( code == 0 )); then
        echo "Every stage passed in $((SECONDS / 60)) min $((SECONDS % 60)) s."
    fi
    exit "$code"
}
trap summary EXIT

# --- what the stages run ----------------------------------------------------
configure_and_build() {  # preset
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

fuzz_run() {
    bash fuzz/seeds.sh build/fuzz/corpus
    # One fuzzing job per core for 30 s. A broken rule, a run of over 10 s or
    # one out of memory stops it (fork mode would go on past the last two);
    # the input is kept as build/fuzz/crash-*, timeout-* or oom-*.
    if ! build/fuzz/fuzz/workers_fuzz -fork="$jobs" -max_total_time=30 -timeout=10 \
        -ignore_timeouts=0 -ignore_ooms=0 -artifact_prefix=build/fuzz/ build/fuzz/corpus \
        2>build/fuzz/last-run.log; then
        tail -n 60 build/fuzz/last-run.log
        return 1
    fi
    grep -E "^#[0-9]+: cov" build/fuzz/last-run.log | tail -n 1
    grep -E "^INFO: exiting" build/fuzz/last-run.log
}

debian_package() {
    local deb
    deb=$(bash scripts/package.sh | tail -n 1)
    bash scripts/check-package.sh "$deb"
}

# A fresh Wine prefix in a temporary folder for this run; one Wine server
# serves all the tests and is ended with the run.
windows_build() {
    bash scripts/install-deps.sh windows
    configure_and_build windows
}

busy_every_core() {
    for ((i = 0; i <= jobs; i++)); do
        ( while :; do :; done ) &
        busy_loops+=($!)
    done
    echo "${#busy_loops[@]} busy loops on $jobs cores"
}

stage "dependencies" bash scripts/install-deps.sh

if [[ ${1:-} == --stress ]]; then
    shift
    stage "default build" configure_and_build default
    busy_every_core
    stage "default tests x3, cores busy" \
        ctest --preset default -LE kernel -j "$jobs" --repeat until-fail:3 "$@"
    exit 0
fi

stage "default build" configure_and_build default
stage "default tests" ctest --preset default -j "$jobs"
kernel_guest_line "$stage_log"

# The sanitizer suites spend most of their time waiting on the line's
# time-outs, not on a core; twice as many at once keeps the cores busy.
stage "asan build" configure_and_build asan
stage "asan tests" ctest --preset asan -j $((2 * jobs))

stage "tsan build" configure_and_build tsan
stage "tsan tests" ctest --preset tsan -j $((2 * jobs))

stage "fuzz build" configure_and_build fuzz
stage "fuzz run (30 s per core, both workers)" fuzz_run

stage "Debian package: build, install, run" debian_package

wine_prefix=$(mktemp -d /tmp/otdr-wine.XXXXXX)
export WINEPREFIX=$wine_prefix
stage "windows build" windows_build
stage "windows tests (Wine)" ctest --preset windows -j "$jobs"
stage "windows programs signed and verified" bash scripts/check-signing.sh \
    build/windows/winapp/otdr-upgrade.exe build/windows/cli/otdr-upgrade-cli.exe
