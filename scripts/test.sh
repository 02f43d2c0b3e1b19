#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: once in the normal
# build and once under AddressSanitizer + UndefinedBehaviorSanitizer. Then a
# plain clang Release build with its tests, the non-Qt tests under
# ThreadSanitizer, a bounded fuzz run of both workers, the Debian package
# checked with lintian, installed, run and removed, and the Windows build
# tested under Wine with its programs signed and verified.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

for preset in default asan; do
    echo "=== ${preset} build ==="
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== ${preset} tests ==="
    ctest --preset "$preset" -j "$jobs"
done

echo "=== clang Release build (plain cmake, as a packager would) ==="
CXX=clang++ cmake -S . -B build/clang-release -DCMAKE_BUILD_TYPE=Release -DOTDR_WERROR=ON >/dev/null
cmake --build build/clang-release -j "$jobs"
echo "=== clang Release tests ==="
ctest --test-dir build/clang-release -j "$jobs" --output-on-failure --timeout 300

echo "=== tsan build ==="
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
echo "=== tsan tests ==="
ctest --preset tsan -j "$jobs"

echo "=== fuzz build ==="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
echo "=== fuzz run (60 s, both workers) ==="
bash fuzz/seeds.sh build/fuzz/corpus
# A broken rule or a run of over 10 s stops it; the input is kept as build/fuzz/crash-*.
if ! build/fuzz/fuzz/workers_fuzz -max_total_time=60 -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/ build/fuzz/corpus 2>build/fuzz/last-run.log; then
    tail -n 60 build/fuzz/last-run.log
    exit 1
fi
grep -E "^stat::number_of_executed_units|^Done" build/fuzz/last-run.log

echo "=== Debian package: build, install, run, remove ==="
deb=$(bash scripts/package.sh | tail -n 1)
bash scripts/check-package.sh "$deb"

# --- Windows: the cross build with MinGW-w64 and its tests under Wine --------
# A fresh Wine prefix in a temporary folder for this run; one Wine server
# serves all the tests and is ended afterwards.
(
    windows_start=$SECONDS
    bash scripts/install-deps.sh windows
    WINEPREFIX=$(mktemp -d /tmp/otdr-wine.XXXXXX)
    export WINEPREFIX
    trap 'scripts/wine-run.sh --stop-server; rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"' EXIT
    echo "=== windows build ==="
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$jobs"
    echo "=== windows tests (Wine) ==="
    ctest --preset windows -j "$jobs"
    echo "=== windows programs signed with a throwaway certificate and verified ==="
    bash scripts/check-signing.sh build/windows/winapp/otdr-upgrade.exe build/windows/cli/otdr-upgrade-cli.exe
    echo "=== windows build and tests took $((SECONDS - windows_start)) s ==="
)
