#!/usr/bin/env bash
# Writes the Windows release files into dist/: otdr-upgrade-cli.exe (and the
# window, otdr-upgrade.exe, where the build has it), README-Windows.txt taken
# from the README's Windows section, and a .zip of the three.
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

# The section from "## Windows" up to the next section, with Windows line ends.
awk '/^## /{inside = ($0 == "## Windows")} inside' README.md | sed 's/$/\r/' >dist/README-Windows.txt
[[ -s dist/README-Windows.txt ]] || { echo "windows-release: README has no Windows section" >&2; exit 1; }
files+=(README-Windows.txt)

archive="otdr-upgrade-$version-windows-x64.zip"
rm -f "dist/$archive"
(cd dist && cmake -E tar cf "$archive" --format=zip "${files[@]}")
ls -l dist
