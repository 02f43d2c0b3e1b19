#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: once in the normal
# build and once under AddressSanitizer + UndefinedBehaviorSanitizer.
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
    echo "=== windows build and tests took $((SECONDS - windows_start)) s ==="
)
