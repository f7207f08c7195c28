#!/usr/bin/env bash
# Configures and builds the suite into <repo>/build (or $BUILD_DIR) with all cores;
# FWSUITE_CMAKE_ARGS adds cmake options (scripts/test.sh --sanitize sets its own).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
# shellcheck disable=SC2086  # FWSUITE_CMAKE_ARGS: further cmake options, split at blanks
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${FWSUITE_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
