#!/usr/bin/env bash
# Configures and builds the suite with all cores; FWSUITE_CMAKE_ARGS adds cmake options.
#   scripts/build.sh [TARGET...]             the normal build, in <repo>/build (or $BUILD_DIR)
#   scripts/build.sh --checked [TARGET...]   the checked build, in <repo>/build-sanitize (or
#                                            $BUILD_DIR): every program and test under
#                                            AddressSanitizer and UBSan, and with clang the fuzz
#                                            targets beside them (scripts/test.sh --sanitize and
#                                            scripts/fuzz.sh build there)
# Without a TARGET, everything. FWSUITE_NO_CCACHE=1 leaves the compiler cache out.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CHECKED=""
if [ "${1:-}" = --checked ]; then CHECKED=1; shift; fi
if [ -n "$CHECKED" ]; then
  BUILD_DIR="${BUILD_DIR:-$ROOT/build-sanitize}"
  if command -v clang++ >/dev/null; then
    # Named on the command line, so that a folder configured with another compiler is
    # reconfigured rather than kept.
    FWSUITE_CMAKE_ARGS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFWSUITE_SANITIZE=ON -DFWSUITE_FUZZ=ON ${FWSUITE_CMAKE_ARGS:-}"
  else
    echo "clang++ not found: the checked build has no fuzz targets (scripts/setup.sh --test installs it)"
    FWSUITE_CMAKE_ARGS="-DFWSUITE_SANITIZE=ON ${FWSUITE_CMAKE_ARGS:-}"
  fi
else
  BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
fi
"$ROOT/scripts/setup.sh"
# A compiler cache outside the clone, where the machine has one: paths are taken relative to the
# clone, so that clones and worktrees share what they compiled alike. The precompiled test headers
# are cached only when the cache may trust their definitions and time stamps.
if command -v ccache >/dev/null && [ -z "${FWSUITE_NO_CCACHE:-}" ]; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
  FWSUITE_CMAKE_ARGS="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache ${FWSUITE_CMAKE_ARGS:-}"
fi
# shellcheck disable=SC2086  # FWSUITE_CMAKE_ARGS: further cmake options, split at blanks
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${FWSUITE_CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
