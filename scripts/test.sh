#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
#   scripts/test.sh              the normal build and its tests, in <repo>/build (or $BUILD_DIR)
#   scripts/test.sh --sanitize   the checked build (scripts/build.sh --checked), in its own build
#                                folder <repo>/build-sanitize (or $BUILD_DIR): the whole suite
#                                under AddressSanitizer and UBSan, then each fuzz target over its
#                                seeds and for a few seconds
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The tests need more than the build: the cross compiler, wine, clang, the package tools.
"$ROOT/scripts/setup.sh" --test

JOBS="$(nproc)"

if [ "${1:-}" = --sanitize ]; then
  export BUILD_DIR="${BUILD_DIR:-$ROOT/build-sanitize}"
  # A finding aborts the program, so that no test can take it for an ordinary failure exit.
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
  export UBSAN_OPTIONS="abort_on_error=1:print_stacktrace=1"
  # The embedded interpreter frees all it holds when destroyed: a leak left is then ours.
  export PERL_DESTRUCT_LEVEL=2
  "$ROOT/scripts/build.sh" --checked
  (cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS")
  if [ -d "$BUILD_DIR/tests/fuzz" ]; then
    # The fuzzers' own sanitizer settings, not the suite's.
    env -u ASAN_OPTIONS -u UBSAN_OPTIONS FUZZ_NO_BUILD=1 FUZZ_BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/fuzz.sh" --check
  else
    echo "clang++ not found: the fuzz targets are not run (scripts/setup.sh --test installs it)"
  fi
  exit 0
fi

BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS")
