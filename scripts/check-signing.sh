#!/usr/bin/env bash
# Signs copies of the Windows programs given with a throwaway self-signed
# certificate, the way scripts/windows-release.sh signs a release, and
# checks each with osslsigncode: the signature is there, chains to that
# certificate and covers the file, so one changed byte breaks it.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=otdr-upgrade throwaway test" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
export OTDR_SIGN_PASSWORD=throwaway OTDR_SIGN_PFX=$work/test.pfx
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$OTDR_SIGN_PFX" \
    -passout env:OTDR_SIGN_PASSWORD

for program in "$@"; do
    copy=$work/$(basename "$program")
    cp "$program" "$copy"
    bash scripts/sign-windows.sh "$copy" >/dev/null
    report=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$copy" 2>&1) ||
        { echo "$report" >&2; echo "check-signing: $program does not verify" >&2; exit 1; }
    current=$(sed -n 's/^Current message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$report")
    calculated=$(sed -n 's/^Calculated message digest *: *\([0-9A-F]*\).*/\1/p' <<<"$report")
    if [[ $report != *"Signature verification: ok"* || -z $current || $current != "$calculated" ]]; then
        echo "$report" >&2
        echo "check-signing: the signature of $program does not cover the file" >&2
        exit 1
    fi
    # One byte of the program's code changed: the signature must no longer hold.
    byte=$(od -An -tu1 -j1024 -N1 "$copy" | tr -d ' ')
    printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$copy" bs=1 seek=1024 conv=notrunc status=none
    if osslsigncode verify -CAfile "$work/cert.pem" -in "$copy" >/dev/null 2>&1; then
        echo "check-signing: $program still verifies after a byte was changed" >&2
        exit 1
    fi
    echo "check-signing: $(basename "$program") signed, verified, digest $current"
done
