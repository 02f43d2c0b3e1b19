#!/usr/bin/env bash
# Runs a command with a virtual display of its own (Xvfb) and a Wine prefix
# for desktop programs, whose Wine server draws on that display and is
# stopped afterwards, so the next run starts on its own display again.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX_DESKTOP:-$here/build/windows/wine-prefix-desktop}"

displayfile=$(mktemp)
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
finish() {
    "$here/scripts/wine-run.sh" --stop-server
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$displayfile"
}
trap finish EXIT

for _ in $(seq 100); do
    [[ -s $displayfile ]] && break
    sleep 0.05
done
[[ -s $displayfile ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"
# No window manager runs here: Wine draws the caption bars itself.
if [[ ! -f $WINEPREFIX/.otdr-decorated ]]; then
    "$here/scripts/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
        </dev/null >/dev/null 2>&1
    "$here/scripts/wine-run.sh" --stop-server
    touch "$WINEPREFIX/.otdr-decorated"
fi
"$@"
