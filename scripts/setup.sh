#!/usr/bin/env bash
# Installs the Debian packages the suite needs. Idempotent: runs apt-get (and apt-get update)
# only when something is missing.
#   scripts/setup.sh          what building and running the tools needs
#   scripts/setup.sh --test   that and what the whole test suite needs besides: the Windows
#                             cross-build and wine, the fuzzing compiler, the package checks
#                             (scripts/test.sh and CI call it so)
set -euo pipefail

# Building and running the tools (the build always builds the unit tests and benchmarks too).
PACKAGES=(g++ cmake make pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
          zlib1g-dev libexpat1-dev libperl-dev perl)
# The rest of the test suite.
TEST_PACKAGES=(g++-mingw-w64-x86-64 wine wine64  # the Windows programs and their tests
               dpkg-dev lintian groff man-db     # the package and its manual pages
               clang libclang-rt-14-dev          # the fuzz targets (scripts/fuzz.sh)
               tcl                               # the reference list reader of the fabric tests
               qemu-system-x86 busybox-static cpio  # the real-kernel test (tests/real_kernel)
               qemu-system-arm)                  # QEMU's flash models: a second opinion on the flash driver

case "${1:-}" in
  "") ;;
  --test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  *) echo "usage: scripts/setup.sh [--test]" >&2; exit 2 ;;
esac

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
if [ "${1:-}" = --test ] && [ "$(dpkg --print-architecture)" = amd64 ] && [ ! -d "$KERNEL_CACHE/root/boot" ]; then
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
