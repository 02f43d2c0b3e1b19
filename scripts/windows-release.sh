#!/usr/bin/env bash
# Writes the Windows release files into dist/: otdr-upgrade-cli.exe (and the
# window, otdr-upgrade.exe, where the build has it), the technician's
# README-Windows.txt and LICENSE.txt with Windows line ends, and a .zip of
# them. With a certificate (OTDR_SIGN_PFX, OTDR_SIGN_PASSWORD, see
# scripts/sign-windows.sh) the programs are signed with Authenticode.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows
cmake --preset windows >/dev/null
programs=(otdr-upgrade-cli)
[[ -f winapp/CMakeLists.txt ]] && programs+=(otdr-upgrade)
cmake --build --preset windows -j "$(nproc)" --target "${programs[@]}"

version=$(sed -n 's/^project(otdr-upgrade VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p dist
files=()
for program in "${programs[@]}"; do
    built=$(find build/windows -path build/windows/host-tools -prune -o -name "$program.exe" -print | head -n 1)
    [[ -n $built ]] || { echo "windows-release: $program.exe was not built" >&2; exit 1; }
    x86_64-w64-mingw32-strip -o "dist/$program.exe" "$built"
    files+=("$program.exe")
done

if [[ -n ${OTDR_SIGN_PFX:-} && -n ${OTDR_SIGN_PASSWORD:-} ]]; then
    bash scripts/sign-windows.sh "${files[@]/#/dist/}"
else
    echo "windows-release: no certificate (OTDR_SIGN_PFX, OTDR_SIGN_PASSWORD): the programs are NOT signed"
fi

sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' docs/README-Windows.txt >dist/README-Windows.txt
sed 's/$/\r/' LICENSE >dist/LICENSE.txt
files+=(README-Windows.txt LICENSE.txt)

archive="otdr-upgrade-$version-windows-x64.zip"
rm -f "dist/$archive"
(cd dist && cmake -E tar cf "$archive" --format=zip "${files[@]}")
ls -l dist
