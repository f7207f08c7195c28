#!/bin/busybox sh
# The guest's init: loads the I2C modules, runs each check once and prints its
# exit status, standard output and standard error between marker lines for the
# test on the host to read, then powers the machine off.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
insmod /modules/i2c-dev.ko
insmod /modules/i2c-stub.ko chip_addr=0x50

EDU=0000:00:04.0
# The stub's adapter: the one bus of this machine.
STUB=/dev/i2c-0
export VTCR_DEVICES=real

check() {
  name=$1
  shift
  "$@" >/tmp/out 2>/tmp/err
  echo "@@@ check $name $?"
  cat /tmp/out
  echo "@@@ stderr"
  cat /tmp/err
  echo "@@@ end"
}
# An unprivileged user, as a user without sudo would run the tools.
mkdir -p /etc
echo 'root:x:0:0::/:/bin/sh' > /etc/passwd
echo 'tester:x:1000:1000::/tmp:/bin/sh' >> /etc/passwd
echo 'tester:x:1000:' > /etc/group
as_user() { su -p -s /bin/sh tester -c "$*"; }

check listing vdt status
check edu-id vread $EDU 0
check edu-write vwrite $EDU 4 0x12345678
check edu-liveness vread $EDU 4
check edu-last-word vread $EDU 0xffffc
check edu-beyond vread $EDU 0x100000
check edu-unaligned vwrite $EDU 2 0
check edu-in-simulated-run env VTCR_DEVICES=sim vread $EDU 0
check edu-as-user as_user vread $EDU 0
check no-such-function vread 0000:00:09.0 0
check no-such-board vread /dev/vdt/vt23108_pci_cr0 0
check simulated-name vread hca0 0
check byte-write i2c $STUB w 50 10 ab
check byte-read i2c /dev/vdt/i2c-0 r 50 10
check word-write i2c -d 2 $STUB w 50 20 1234
check word-read i2c -d 2 $STUB r 50 20
check block-write i2c -x 4 $STUB w 50 30 0a0b0c0d
check block-read i2c -x 4 $STUB r 50 30
check dword-read i2c -d 4 $STUB r 50 30
check no-slave i2c $STUB r 51 10
check two-byte-address i2c -a 2 $STUB r 50 10
check i2c-as-user as_user i2c $STUB r 50 10
check no-adapter i2c /dev/i2c-7 r 50 10
echo "@@@ done"
poweroff -f
