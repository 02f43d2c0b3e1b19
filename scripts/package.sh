#!/usr/bin/env bash
# Builds the Debian package the way a packager would: a plain Release build
# of the two programs, then `cpack -G DEB`. Prints the path of the .deb
# (build/package/otdr-upgrade_<version>_<arch>.deb) as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DOTDR_WERROR=ON \
    -DOTDR_BUILD_TESTS=OFF -DOTDR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target otdr-upgrade otdr-upgrade-cli otdr_package_docs
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/otdr-upgrade_*.deb
