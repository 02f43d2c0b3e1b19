#!/usr/bin/env bash
# Renders the desktop program's pictures for the README into docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target otdr-upgrade-screenshots -j "$(nproc)"
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen build/default/app/otdr-upgrade-screenshots docs/screenshots
