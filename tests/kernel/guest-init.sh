#!/bin/busybox sh
# The guest's init: loads the USB-serial and gadget modules, waits for the
# three ports, runs the cases of the scenario named on the kernel command
# line and powers off. Results go to the console, one "KCASE" line each.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

say() { echo "$*" > /dev/console; }

scenario=$(sed -n 's/.*scenario=\([a-z-]*\).*/\1/p' /proc/cmdline)
if [ "$scenario" = none ]; then
    say "KDONE none"
    poweroff -f
fi

for module in $(cat /lib/modules/order); do
    case $module in
        g_serial) options=use_acm=1 ;;
        *) options= ;;
    esac
    insmod "/lib/modules/$module.ko" $options || say "KCASE boot FAIL insmod $module"
    [ "$module" = configfs ] && mount -t configfs configfs /sys/kernel/config
done

waited=0
for device in /dev/ttyS1 /dev/ttyUSB0 /dev/ttyACM0 /dev/ttyGS0; do
    while [ ! -c "$device" ] && [ $waited -lt 300 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    [ -c "$device" ] || say "KCASE boot FAIL $device did not appear"
done

cd /tmp
guest-cases "$scenario" > /dev/console 2>&1
say "KDONE $scenario"
sync
poweroff -f
