#!/usr/bin/env bash
# Takes the README pictures of the Windows window: otdr-upgrade.exe under
# Wine on a virtual display, in the middle of a firmware upgrade of the
# simulated instrument on COM1, and with its port list dropped down.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows --target otdr_host_tools winapp_tests -j 2
picture=$(mktemp --suffix=.bmp)
list_picture=$(mktemp --suffix=.bmp)
trap 'rm -f "$picture" "$list_picture"' EXIT
OTDR_WINAPP_SCREENSHOT="Z:$picture" OTDR_WINAPP_PORTLIST_SCREENSHOT="Z:$list_picture" \
    scripts/with-xvfb.sh \
    tests/winapp/with-simulated-com1.sh build/windows/host-tools/sim/otdr-sim scripts/wine-run.sh \
    scripts/wine-run.sh build/windows/tests/winapp/winapp_tests.exe \
    --gtest_filter=UpgradeFromButtons.FirmwareUpgradeEndsWithItsSuccessText:UpgradeFromButtons.PortRegisteredAfterTheStartIsListedOnDropDown
mkdir -p docs/screenshots
python3 scripts/bmp-to-png.py "$picture" docs/screenshots/windows-main-dialog.png
python3 scripts/bmp-to-png.py "$list_picture" docs/screenshots/windows-port-list.png
