#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Idempotent: runs apt-get (and apt-get update) only when something is missing.
set -euo pipefail

PACKAGES=(g++ cmake make pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
          zlib1g-dev libexpat1-dev libperl-dev perl g++-mingw-w64-x86-64 wine wine64
          dpkg-dev lintian groff man-db
          clang libclang-rt-14-dev   # clang: the fuzz targets (scripts/fuzz.sh)
          qemu-system-x86 busybox-static cpio)  # the real-kernel test (tests/real_kernel)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The real-kernel test boots the distribution's own kernel: its package is fetched once into a cache
# outside the clone and unpacked there (never installed). Without it the test skips and says so.
KERNEL_CACHE="${FWSUITE_KERNEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fwsuite/kernel}"
if [ "$(dpkg --print-architecture)" = amd64 ] && [ ! -d "$KERNEL_CACHE/root/boot" ]; then
  kernel_package="$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}')"
  echo "Fetching $kernel_package for the real-kernel test into $KERNEL_CACHE"
  if [ -n "$kernel_package" ] && mkdir -p "$KERNEL_CACHE" &&
     (cd "$KERNEL_CACHE" && apt-get download -qq "$kernel_package" 2>/dev/null); then
    rm -rf "$KERNEL_CACHE/root.partial"
    dpkg-deb -x "$KERNEL_CACHE/${kernel_package}"_*.deb "$KERNEL_CACHE/root.partial" &&
      mv "$KERNEL_CACHE/root.partial" "$KERNEL_CACHE/root"
  else
    echo "Could not fetch the kernel package: the real-kernel test will skip"
  fi
fi
