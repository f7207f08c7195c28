#!/usr/bin/env bash
# Configures and builds the suite into <repo>/build (or $BUILD_DIR) with all cores;
# FWSUITE_CMAKE_ARGS adds cmake options (scripts/test.sh --sanitize sets its own).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
# A compiler cache outside the clone, where the machine has one: paths are taken relative to the
# clone, so that clones and worktrees share what they compiled alike.
if command -v ccache >/dev/null && [ -z "${FWSUITE_NO_CCACHE:-}" ]; then
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
  FWSUITE_CMAKE_ARGS="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache ${FWSUITE_CMAKE_ARGS:-}"
fi
# shellcheck disable=SC2086  # FWSUITE_CMAKE_ARGS: further cmake options, split at blanks
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${FWSUITE_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
