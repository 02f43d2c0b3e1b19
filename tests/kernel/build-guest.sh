#!/usr/bin/env bash
# Builds what the kernel guest boots: Debian 12's own kernel, taken from the
# linux-image package without installing it, and a busybox initramfs with
# the Linux tool, the simulator, the drain probe and the modules for the
# USB-serial and CDC-ACM ports, and the files the cases send. Last, whether
# KVM works here: a guest that boots under it within seconds.
#   build-guest.sh OUT_DIR CLI SIM PROBE
set -euo pipefail

out=$1 cli=$2 sim=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
cache=$out/cache
mkdir -p "$cache"

kernel_package() {
    apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }'
}

fetch_kernel() {
    local package
    package=$(kernel_package)
    [[ -n $package ]] || { echo "build-guest: apt knows no linux-image-amd64" >&2; exit 1; }
    if ! ls "$cache/${package}"_*.deb >/dev/null 2>&1; then
        rm -f "$cache"/linux-image-*.deb
        (cd "$cache" && { apt-get download "$package" || { apt-get update -qq && apt-get download "$package"; }; }) >&2
    fi
    ls "$cache/${package}"_*.deb
}

modules=(usb-common usbcore xhci-hcd xhci-pci usbserial ftdi_sio configfs udc-core
         libcomposite u_serial usb_f_acm usb_f_obex usb_f_serial dummy_hcd cdc-acm g_serial)

big_endian() {
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) \
        $(($1 >> 8 & 255)) $(($1 & 255)))"
}

# What the first two runs on each port must deliver, byte for byte: a
# firmware upgrade and a Spanish language pack of version 102, the
# simulator's default.
make_payload() {
    local dir=$1
    head -c 48000 /dev/urandom > "$dir/fw.bin"
    head -c 400000 /dev/urandom > "$dir/big.bin"
    "$cli" pack --language es --pack-version 102 --output "$dir/pack.bin"
    { printf mivokart; big_endian 48000; cat "$dir/fw.bin"
      printf tarvelo3; big_endian 65536; cat "$dir/pack.bin"; } > "$dir/expected.bin"
}

deb=$(fetch_kernel)
stamp=$cache/$(basename "$deb").extracted
if [[ ! -f $stamp ]]; then
    rm -rf "$cache/kernel"
    mkdir -p "$cache/kernel"
    dpkg-deb --fsys-tarfile "$deb" |
        tar -x -C "$cache/kernel" --wildcards './boot/vmlinuz-*' \
            './lib/modules/*/kernel/drivers/usb/*' './lib/modules/*/kernel/fs/configfs/*'
    touch "$stamp"
fi
cp "$cache"/kernel/boot/vmlinuz-* "$out/vmlinuz"

root=$out/initramfs
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,lib/modules,lib64,payload}
cp /bin/busybox "$root/bin/busybox"
for module in "${modules[@]}"; do
    found=$(find "$cache/kernel/lib/modules" -name "$module.ko" | head -n 1)
    [[ -n $found ]] || { echo "build-guest: module $module missing from $deb" >&2; exit 1; }
    cp "$found" "$root/lib/modules/"
done
printf '%s\n' "${modules[@]}" > "$root/lib/modules/order"

for program in "$cli" "$sim" "$probe"; do
    strip -o "$root/bin/$(basename "$program")" "$program"
    ldd "$program" | awk '/=> \// { print $3 } /^\t\/lib/ { print $1 }' |
        while read -r library; do cp -L "$library" "$root/lib64/"; done
done
ln -s ../lib64 "$root/lib/x86_64-linux-gnu"
cp "$here/guest-cases.sh" "$root/bin/guest-cases"
chmod +x "$root/bin/guest-cases"
cp "$here/guest-init.sh" "$root/init"
chmod +x "$root/init"
make_payload "$root/payload"

(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) > "$out/initramfs.cpio.gz"

# A broken /dev/kvm (as under some nested hypervisors) hangs the guest, so
# KVM is used only when a bare boot under it ends quickly.
echo tcg > "$out/accel"
if [[ -r /dev/kvm && -w /dev/kvm ]] &&
    timeout 8 qemu-system-x86_64 -nodefaults -no-user-config -machine pc -accel kvm -m 256 \
        -display none -no-reboot -kernel "$out/vmlinuz" -initrd "$out/initramfs.cpio.gz" \
        -append "console=ttyS0 loglevel=3 panic=-1 scenario=none" \
        -serial "file:$out/kvm-check.log" >/dev/null 2>&1 &&
    grep -q "KDONE none" "$out/kvm-check.log"; then
    echo kvm > "$out/accel"
fi
echo "build-guest: kernel $(basename "$deb"), accelerator $(cat "$out/accel")"
