#!/usr/bin/env bash
# Runs Debian's checker lintian on the .deb given (any error or warning
# fails; tags right for this package are overridden inside it), installs it
# with apt-get (which pulls in its dependencies), checks what it put where,
# runs both commands the way a user would from /usr/bin, and removes the
# package again, also when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(realpath "$1")
golden=$PWD/tests/language/golden-pack-sha256.txt
work=$(mktemp -d)
cleanup() {
    apt-get remove -y -qq otdr-upgrade >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

lintian --fail-on error,warning "$deb"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb" >/dev/null
dpkg-query -W -f='${Package} ${Version} ${Architecture}\nMaintainer: ${Maintainer}\nDepends: ${Depends}\n' otdr-upgrade
# dpkg-shlibdeps found the libraries both programs link.
depends=$(dpkg-query -W -f='${Depends}' otdr-upgrade)
for library in libc6 libstdc++6 libqt6widgets6; do
    [[ $depends == *"$library"* ]] || { echo "Depends lacks $library" >&2; exit 1; }
done

for file in /usr/bin/otdr-upgrade /usr/bin/otdr-upgrade-cli \
    /usr/share/applications/otdr-upgrade.desktop \
    /usr/share/icons/hicolor/16x16/apps/otdr-upgrade.xpm \
    /usr/share/icons/hicolor/32x32/apps/otdr-upgrade.xpm \
    /usr/share/doc/otdr-upgrade/README.md /usr/share/doc/otdr-upgrade/copyright \
    /usr/share/doc/otdr-upgrade/changelog.gz /usr/share/man/man1/otdr-upgrade.1.gz \
    /usr/share/man/man1/otdr-upgrade-cli.1.gz; do
    [[ -f $file ]] || { echo "missing after install: $file" >&2; exit 1; }
done

# The window cannot be run here, but every library it needs must be present.
if ldd /usr/bin/otdr-upgrade | grep -q "not found"; then
    ldd /usr/bin/otdr-upgrade | grep "not found" >&2
    exit 1
fi

cd "$work"
version=$(otdr-upgrade-cli --version)
echo "$version"
[[ $version == "otdr-upgrade-cli $(dpkg-query -W -f='${Version}' otdr-upgrade)" ]] ||
    { echo "installed otdr-upgrade-cli names the wrong version: $version" >&2; exit 1; }
otdr-upgrade-cli pack --language zh --pack-version 100 --output zh-100.bin
expected=$(awk '$1 == "zh" && $2 == "100" { print $3 }' "$golden")
actual=$(sha256sum zh-100.bin | cut -d' ' -f1)
[[ $actual == "$expected" ]] || { echo "installed pack differs: $actual" >&2; exit 1; }
echo "installed otdr-upgrade-cli wrote the zh 100 pack, SHA-256 as expected"
