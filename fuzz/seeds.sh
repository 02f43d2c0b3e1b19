#!/usr/bin/env bash
# Writes a few well-formed runs into the corpus folder given, so the fuzzer
# starts from inputs that get past the handshake. Layout: fuzz/Scenario.h.
set -euo pipefail
corpus=$1
mkdir -p "$corpus"

header_firmware='\x00\x00\x08\xff\xff\xff\x01'
header_language() { printf '\\x01\\x00\\x08\\xff\\xff\\xff\\x%02x' $(($1 + 1)); }
burst() { printf '\\x02\\x%02x%s' "$1" "$2"; }
sixteen_bytes_firmware='\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10'
reply() { printf '\\x00\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x%02x' "$1"; }

# Firmware of 16 bytes: echo 00 00 00 10, progress 10, 50, 100.
printf "${header_firmware}\\x00\\x10${sixteen_bytes_firmware}$(burst 4 '\x00\x00\x00\x10')$(burst 3 '\x0a\x32\x64')" \
    >"$corpus/firmware-ok"
# The same with a progress byte of 101.
printf "${header_firmware}\\x00\\x10${sixteen_bytes_firmware}$(burst 4 '\x00\x00\x00\x10')$(burst 2 '\x0a\x65')" \
    >"$corpus/firmware-error-code"
# Language runs of several positions and versions, each ending in 100.
for run in "0 100" "1 101" "2 102" "6 101" "9 102"; do
    read -r position version <<<"$run"
    printf "$(header_language "$position")$(burst 16 "$(reply "$version")")$(burst 1 '\x64')" \
        >"$corpus/language-$position-$version"
done
