#!/usr/bin/env bash
# Signs Windows programs in place with Authenticode through osslsigncode,
# with the PKCS#12 certificate file OTDR_SIGN_PFX and its password
# OTDR_SIGN_PASSWORD (handed over through a pipe, never on a command line).
# OTDR_SIGN_TIMESTAMP_URL, when set, names an RFC 3161 time-stamping server,
# so the signature stays valid after the certificate has expired.
#   sign-windows.sh PROGRAM.exe...
set -euo pipefail
: "${OTDR_SIGN_PFX:?names the PKCS#12 certificate}" "${OTDR_SIGN_PASSWORD:?holds the password of the certificate}"

timestamp=()
[[ -n ${OTDR_SIGN_TIMESTAMP_URL:-} ]] && timestamp=(-ts "$OTDR_SIGN_TIMESTAMP_URL")
for program in "$@"; do
    osslsigncode sign -pkcs12 "$OTDR_SIGN_PFX" -readpass <(printf '%s' "$OTDR_SIGN_PASSWORD") \
        -h sha256 -n "OTDR Software and Language Upgrade Tool" "${timestamp[@]}" \
        -in "$program" -out "$program.signed" >/dev/null
    chmod --reference="$program" "$program.signed"
    mv "$program.signed" "$program"
    echo "signed $program"
done
