#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need,
# and only when one of them is missing, so a prepared machine starts at once.
# With "windows": the cross build for Windows and its tests under Wine.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev
    libcli11-dev
    googletest libgtest-dev
    unifont zlib1g-dev
    fonts-wqy-zenhei
    clang libclang-rt-14-dev
    dpkg-dev lintian help2man
    qemu-system-x86 busybox-static cpio binutils
)
if [[ ${1:-} == windows ]]; then
    packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 xvfb osslsigncode openssl)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
