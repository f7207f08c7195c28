#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Idempotent: runs apt-get (and apt-get update) only when something is missing.
set -euo pipefail

PACKAGES=(g++ cmake make pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
          zlib1g-dev libexpat1-dev libperl-dev perl g++-mingw-w64-x86-64 wine wine64
          dpkg-dev lintian groff man-db
          clang libclang-rt-14-dev)  # clang: the fuzz targets (scripts/fuzz.sh)
# QEMU's flash models, a second opinion on the parallel flash driver (tests/qemu_flash_test.cpp).
PACKAGES+=(qemu-system-arm)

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
