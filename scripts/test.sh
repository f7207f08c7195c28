#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then, when clang is there, each fuzz
# target over its seeds and for a few seconds. Exits non-zero on any failure.
#   scripts/test.sh              the normal build, in <repo>/build (or $BUILD_DIR)
#   scripts/test.sh --sanitize   the whole suite under AddressSanitizer and UBSan, in its own
#                                build folder <repo>/build-sanitize (or $BUILD_DIR)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The tests need more than the build: the cross compiler, wine, clang, the package tools.
"$ROOT/scripts/setup.sh" --test

if [ "${1:-}" = --sanitize ]; then
  BUILD_DIR="${BUILD_DIR:-$ROOT/build-sanitize}"
  export FWSUITE_CMAKE_ARGS="-DFWSUITE_SANITIZE=ON"
  # A finding aborts the program, so that no test can take it for an ordinary failure exit.
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
  export UBSAN_OPTIONS="abort_on_error=1:print_stacktrace=1"
  # The embedded interpreter frees all it holds when destroyed: a leak left is then ours.
  export PERL_DESTRUCT_LEVEL=2
  BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh"
  cd "$BUILD_DIR"
  # The Windows programs under wine are the cross-built ones, not sanitized: the normal run has them.
  ctest --output-on-failure -j "$(nproc)" -E '_wine_test$'
  exit 0
fi

BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$(nproc)")
if command -v clang++ >/dev/null; then
  "$ROOT/scripts/fuzz.sh" --check
else
  echo "clang++ not found: the fuzz targets are not run (scripts/setup.sh --test installs it)"
fi
