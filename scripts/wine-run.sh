#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, headless and quiet. The
# prefix is made once (WINEPREFIX, else build/windows/wine-prefix) and one
# Wine server stays up between programs (a cold start costs seconds, a warm
# one milliseconds) until 30 s after the last one, or until --stop-server.
#
# The prefix maps COM1..COM5 and COM12 to fixed symbolic links in
# $WINEPREFIX/otdr-ports, which a test points at a simulated instrument.
# A link in dosdevices alone would be rewritten when the server starts;
# the HKLM\Software\Wine\Ports values are what Wine keeps.
#
#   wine-run.sh PROGRAM.exe [ARGS...]   run a program
#   wine-run.sh --port-link COMn        print the link that COMn opens
#   wine-run.sh --stop-server           end the Wine server of the prefix
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/windows/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)
ports="$WINEPREFIX/otdr-ports"
mapped_ports=(COM1 COM2 COM3 COM4 COM5 COM12)
# A prefix made for another set of ports is made ready again.
ready_mark="ports ${mapped_ports[*]}"

case "${1:-}" in
--stop-server)
    "$wineserver" -k 2>/dev/null || true
    exit 0
    ;;
--port-link)
    name=${2:?COM name}
    echo "$ports/${name,,}"
    exit 0
    ;;
esac

if [[ $(cat "$WINEPREFIX/.otdr-ready" 2>/dev/null) != "$ready_mark" ]]; then
    mkdir -p "$WINEPREFIX"
    # Tests start in parallel; only one of them may make the prefix.
    (
        flock 9
        if [[ $(cat "$WINEPREFIX/.otdr-ready" 2>/dev/null) != "$ready_mark" ]]; then
            "$wine" wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
            mkdir -p "$ports"
            for name in "${mapped_ports[@]}"; do
                "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$name" /d "$ports/${name,,}" /f \
                    </dev/null >/dev/null 2>&1 9>&-
            done
            # The port map is read when the server starts.
            "$wineserver" -k >/dev/null 2>&1 9>&- || true
            "$wineserver" -w >/dev/null 2>&1 9>&- || true
            echo "$ready_mark" >"$WINEPREFIX/.otdr-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
# Starts a lasting server unless one is up already, and with it Wine's own
# background programs. Those keep the output they start with for as long as
# they live, so they must not start with ours: whoever reads it would wait.
(
    flock 9
    if "$wineserver" -p30 </dev/null >/dev/null 2>&1 9>&-; then
        "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
